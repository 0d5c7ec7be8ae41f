// The mail store over IMAP and SMTP against the tests' mail server, and with a
// fake IMAP session where the server cannot be made to fail.
#include "exchange/mail/MAPILog.h"
#include "exchange/mail/MapiX.h"
#include "exchange/mail/ObjRecU.h"

#include "core/settings/Registry.h"
#include "core/text/CodePages.h"
#include "documents/ports/ChooseOneOf.h"

#include "ErrorOf.h"
#include "ExchangeTestSupport.h"
#include "MailPeer.h"
#include "TempDir.h"

#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// The mail store's settings and log of the test's own.
class MailStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings file is not in m_dir and outlives a test, so it is removed first. Otherwise
        // profiles of an earlier test would turn up in the lists and as the default.
        QFile::remove(TRegistry().RootFileName());
        SetMAPILogFileName(m_dir.file(QStringLiteral("MAPIlog.txt")));
    }

    void TearDown() override
    {
        SetMAPILogFileName(QString());
        // Profile sets the CA file for the whole process; it is taken back here so that the next
        // test does not start out trusting the peer.
        SetMAPITrustedCAFile(QString());
    }

    // Records a profile of the user on the peer (IMAP and SMTP in the TLS modes given).
    TMailProfile Profile(const MailPeer& peer, const QString& name, const QString& user, bool makeDefault = false,
                         TUseTLS imapTls = TUseTLS::utNoTLSSupport)
    {
        // The SMTP side requires TLS, and the peer's certificate comes from a CA of its own, so
        // that CA has to be known before a session of this profile sends anything.
        SetMAPITrustedCAFile(peer.ca);
        TMailProfile profile;
        profile.Name = name;
        profile.ImapHost = peer.host;
        // Only implicit TLS has a port of its own; every other mode starts on the plain IMAP port.
        profile.ImapPort = imapTls == TUseTLS::utUseImplicitTLS ? peer.imaps : peer.imap;
        profile.ImapTLS = imapTls;
        profile.SmtpHost = peer.host;
        profile.SmtpPort = peer.smtpStartTls;
        profile.SmtpTLS = TUseTLS::utUseRequireTLS;
        profile.UserName = user;
        profile.Password = peer.password;
        profile.Address = peer.address(user);
        // The profile is written before it is returned. A test that changes the returned copy has
        // to write it again, and the same name then replaces the stored one.
        WriteMailProfile(profile, makeDefault);
        return profile;
    }

    // The log as written: in Windows-1251.
    QString Log() const { return AnsiToUnicode(ReadFile(m_dir.file(QStringLiteral("MAPIlog.txt")))); }

    TempDir m_dir;
};

QStringList Subjects(const std::vector<std::unique_ptr<TMAPIMessage>>& messages)
{
    QStringList subjects;
    for (const auto& m : messages)
        subjects << m->Subject();
    return subjects;
}

TEST_F(MailStore, ProfilesAreKeptScrambledAndListedWithTheDefault)
{
    TMailProfile profile;
    profile.Name = QStringLiteral("Депозитарий");
    profile.ImapHost = QStringLiteral("imap.example.invalid");
    profile.ImapPort = 993;
    profile.ImapTLS = TUseTLS::utUseImplicitTLS;
    profile.SmtpHost = QStringLiteral("smtp.example.invalid");
    // SmtpPort is left at its default here, and SmtpServer() below then gives the bare host,
    // whereas ImapServer() adds ":993".
    profile.SmtpTLS = TUseTLS::utUseExplicitTLS;
    profile.UserName = QStringLiteral("mc0001");
    profile.Password = QStringLiteral("пароль секрет");
    profile.Address = QStringLiteral("mc0001@example.invalid");
    WriteMailProfile(profile, true);
    TMailProfile second = profile;
    second.Name = QStringLiteral("Запасной");
    WriteMailProfile(second);

    // The password must not stand in the settings as plain text, and yet ReadMailProfile has to
    // give it back unchanged below.
    EXPECT_FALSE(QString::fromUtf8(ReadFile(TRegistry().RootFileName())).contains(profile.Password));
    // The name is asked for in small letters: the lookup ignores case, and the profile comes back
    // with the name as it was written.
    const std::optional<TMailProfile> read = ReadMailProfile(QStringLiteral("депозитарий"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Name, profile.Name);
    EXPECT_EQ(read->Password, profile.Password);
    EXPECT_EQ(read->ImapServer(), QStringLiteral("imap.example.invalid:993"));
    EXPECT_EQ(read->SmtpServer(), QStringLiteral("smtp.example.invalid"));
    EXPECT_EQ(read->ImapTLS, TUseTLS::utUseImplicitTLS);
    EXPECT_EQ(read->SmtpTLS, TUseTLS::utUseExplicitTLS);
    EXPECT_FALSE(ReadMailProfile(QStringLiteral("нет такого")));

    QList<TMAPIProfileName> names;
    GetMAPIProfileNames(names);
    // Profiles are listed in the order they were written, and Object is 1 for the default and 0
    // for the other. Writing the second without makeDefault must not take the mark from the first.
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[0].Name, profile.Name);
    EXPECT_EQ(names[0].Object, 1);
    EXPECT_EQ(names[1].Name, second.Name);
    EXPECT_EQ(names[1].Object, 0);

    // Apart from its name this is the profile that was accepted above, so it is the backslash that
    // gets it refused.
    second.Name = QStringLiteral("a\\b");
    EXPECT_THROW(WriteMailProfile(second), EConvertError);
}

TEST_F(MailStore, LogonTakesTheProfileAskedFor)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    EXPECT_TRUE(IsMapiAvailable());
    // "@" stands for the default profile. This check has to come before the first Profile call,
    // while the settings are still empty.
    EXPECT_EQ(LogonMAPI(QStringLiteral("@")), nullptr) << "no profile at all";
    const QString mine = peer->newUser(QStringLiteral("mapi-logon"));
    const QString other = peer->newUser(QStringLiteral("mapi-other"));
    Profile(*peer, QStringLiteral("Основной"), mine, true);
    Profile(*peer, QStringLiteral("Другой"), other);

    std::unique_ptr<TMAPISession> session = LogonMAPI(QStringLiteral("@"));
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->Profile().Name, QStringLiteral("Основной"));
    EXPECT_EQ(session->MailUser()->MailAddress(), peer->address(mine));
    // A fresh session counts no message stores yet, though other tests get at DefaultMsgStore
    // right after the logon.
    EXPECT_EQ(session->MsgStoresCount(), 0);
    EXPECT_EQ(LogonMAPI(QStringLiteral("Нет такого")), nullptr);

    // The fake answers with index 1, the second profile, instead of asking a user. Without a
    // profile name LogonMAPI has to offer the choice.
    TFakeChooseOneOf pick(1);
    {
        // The fake stands in for the real choice only inside this block; the logons after it name
        // their profile and ask nobody.
        ScopedChooseOneOf scoped(pick);
        std::unique_ptr<TMAPISession> chosen = LogonMAPI(QString());
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(pick.LastVariants, QStringList({QStringLiteral("Основной"), QStringLiteral("Другой")}));
        EXPECT_EQ(pick.LastItemIndex, 0) << "the default profile is chosen first";
        EXPECT_EQ(chosen->Profile().Name, QStringLiteral("Другой"));
        // An answer of -1 is a cancelled choice and gives no session, just as an unknown profile
        // does.
        pick.Answer = -1;
        EXPECT_EQ(LogonMAPI(QString()), nullptr) << "the user cancels";
    }

    // The profile is first written with the right password and then replaced under the same name,
    // so that the password alone is wrong.
    TMailProfile wrong = Profile(*peer, QStringLiteral("Неверный"), mine);
    wrong.Password = QStringLiteral("wrong");
    WriteMailProfile(wrong);
    EXPECT_EQ(LogonMAPI(QStringLiteral("Неверный")), nullptr);
    // A failed logon returns null instead of throwing, so the log is where the reason can be
    // found. The fields of a long entry are parted by a bare CR, which keeps the whole entry on
    // one line that ends in CR LF.
    EXPECT_TRUE(Log().contains(QStringLiteral("lpszComponent: IMAP\rLogonMAPI(Неверный)"))) << Log().toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral("ErrCode:80040111"))) << "the logon failure's code";

    TMailProfile secure = Profile(*peer, QStringLiteral("TLS"), mine, false, TUseTLS::utUseImplicitTLS);
    EXPECT_NE(LogonMAPI(QStringLiteral("TLS")), nullptr);
    // The same profile logged in just before. Without the CA file the peer's certificate has no
    // trusted issuer, so the change shows that each logon checks it afresh.
    SetMAPITrustedCAFile(QString());
    EXPECT_EQ(LogonMAPI(QStringLiteral("TLS")), nullptr) << "the server's certificate is checked against the system's store";
}

TEST_F(MailStore, TheStoreHasItsFoldersAndMakesSentWhenMissing)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    const QString user = peer->newUser(QStringLiteral("mapi-folders"));
    // Seen before the session exists, so the Sent found at the end must have been made by the
    // session. The look itself is a login of its own and makes no mailbox.
    EXPECT_FALSE(peer->mailboxNames(user).contains("Sent"));
    Profile(*peer, QStringLiteral("p"), user, true);
    std::unique_ptr<TMAPISession> session = LogonMAPI(QStringLiteral("@"));
    ASSERT_NE(session, nullptr);
    TMAPIMsgStore* store = session->DefaultMsgStore();
    ASSERT_NE(store->InBox(), nullptr);
    EXPECT_EQ(store->InBox()->Mailbox(), QByteArray("INBOX"));
    // The outbox needs no mailbox on the server: it holds messages until they are submitted. The
    // store on the fake connection further down has one too, although that server offers only
    // INBOX and Trash.
    ASSERT_NE(store->OutBox(), nullptr);
    EXPECT_TRUE(store->OutBox()->IsStaging());
    ASSERT_NE(store->SentItems(), nullptr);
    EXPECT_EQ(store->SentItems()->Mailbox(), QByteArray("Sent"));
    EXPECT_EQ(store->WasteBasket(), nullptr) << "no Trash on the server";
    // The mask has to agree with the folders found: Sent was made and counts, while a missing
    // Trash is not made and leaves the wastebasket bit out.
    EXPECT_EQ(store->ValidFolderMask(), FOLDER_IPM_SUBTREE_VALID | FOLDER_IPM_INBOX_VALID | FOLDER_IPM_OUTBOX_VALID |
                                            FOLDER_IPM_SENTMAIL_VALID);
    EXPECT_TRUE(peer->mailboxNames(user).contains("Sent"));
    EXPECT_EQ(store->GetEntryIDProp(PR_IPM_SENTMAIL_ENTRYID), store->SentItems()->EntryID());
}

TEST_F(MailStore, UnreadMessagesComeInMailboxOrderAndStayUnread)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    const QString user = peer->newUser(QStringLiteral("mapi-unread"));
    // The read message lies between the two unread ones, so places in the unread list and in the
    // mailbox differ: B is 1 in the one and 2 in the other. B also has a Sender that is not its
    // From, a fixed Date and no To.
    peer->append(user, PlainMessage(peer->depository, peer->address(user), QStringLiteral("A")));
    peer->append(user, PlainMessage(peer->depository, peer->address(user), QStringLiteral("read")), "(\\Seen)");
    peer->append(user, "From: \"Робот\" <robot@zelt.test>\r\nSender: depository@zelt.test\r\nSubject: B\r\n"
                       "Date: Tue, 4 Jun 2024 09:30:00 +0300\r\n\r\nbody B\r\n");
    Profile(*peer, QStringLiteral("p"), user, true);
    std::unique_ptr<TMAPISession> session = LogonMAPI(QStringLiteral("@"));
    ASSERT_NE(session, nullptr);
    session->RefreshMsgStoreList();
    TMapiFolder* inbox = session->DefaultMsgStore()->InBox();
    EXPECT_EQ(inbox->MessageCount(), 3);
    EXPECT_EQ(inbox->UnreadCount(), 2);

    std::vector<std::unique_ptr<TMAPIMessage>> unread = inbox->GetUnreadMessages();
    ASSERT_EQ(Subjects(unread), QStringList({QStringLiteral("A"), QStringLiteral("B")}))
        << "the receiver walks them from the last, so B becomes its message 0";
    const TMAPIMessage& b = *unread[1];
    EXPECT_TRUE(b.Unread());
    // The display name is dropped from the address. SenderSMTPAddress prefers Sender and falls
    // back to From, as message A shows two lines below.
    EXPECT_EQ(b.From(), QStringLiteral("robot@zelt.test"));
    EXPECT_EQ(b.SenderSMTPAddress(), QStringLiteral("depository@zelt.test"));
    EXPECT_EQ(unread[0]->SenderSMTPAddress(), peer->depository) << "From when there is no Sender";
    // 09:30 at +0300 is 06:30 UTC, but SubmitTime is text in the machine's local time. The
    // expected text is therefore worked out the same way and holds in any zone.
    EXPECT_EQ(b.SubmitTime(), QDateTime(QDate(2024, 6, 4), QTime(6, 30), QTimeZone::utc()).toLocalTime().toString(
                                  QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    // The arrival time is when the server stored the message, a moment ago, and has nothing to do
    // with the Date header. Ten minutes leave room for a slow run.
    EXPECT_LE(qAbs(b.RecieveTime().secsTo(QDateTime::currentDateTime())), 600) << "the server's arrival time";
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}$")).match(b.Received()).hasMatch()) << b.Received().toStdString();
    EXPECT_EQ(b.Body().trimmed(), QStringLiteral("body B"));
    EXPECT_FALSE(b.HasAttach());
    EXPECT_EQ(b.Recipients(), QString());
    EXPECT_EQ(unread[0]->Recipients(), peer->address(user));
    EXPECT_TRUE(unread[0]->Compare(unread[0].get()));
    EXPECT_FALSE(unread[0]->Compare(unread[1].get()));

    // The headers and a body have been read by now. The flags are looked up through another login,
    // so what counts is the server's state and not what the session remembers.
    for (const MailPeer::Stored& stored : peer->mailbox(user)) {
        if (!stored.message.contains("Subject: read")) {
            EXPECT_FALSE(stored.flags.contains(QStringLiteral("\\Seen"))) << "reading marks nothing seen";
        }
    }

    // The change has to reach the server, not just this object: a second login finds \Seen on the
    // third message alone, and a new search of the folder no longer returns B.
    unread[1]->SetUnread(false);
    EXPECT_FALSE(unread[1]->Unread());
    QList<MailPeer::Stored> stored = peer->mailbox(user);
    ASSERT_EQ(stored.size(), 3);
    EXPECT_TRUE(stored[2].flags.contains(QStringLiteral("\\Seen")));
    EXPECT_FALSE(stored[0].flags.contains(QStringLiteral("\\Seen")));
    EXPECT_EQ(Subjects(inbox->GetUnreadMessages()), QStringList({QStringLiteral("A")}));
    unread[1]->SetUnread(true);
    EXPECT_FALSE(peer->mailbox(user)[2].flags.contains(QStringLiteral("\\Seen")));

    // Message A goes. The object in unread is not destroyed by this, it still belongs to the
    // vector; the folder's count falls from 3 to 2.
    inbox->DeleteMessage(unread[0].get());
    EXPECT_EQ(inbox->MessageCount(), 2);
}

TEST_F(MailStore, ASessionTheServerDroppedLogsInAgain)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    const QString user = peer->newUser(QStringLiteral("mapi-dropped"));
    peer->append(user, PlainMessage(peer->depository, peer->address(user), QStringLiteral("A")));
    Profile(*peer, QStringLiteral("p"), user, true);
    std::unique_ptr<TMAPISession> session = LogonMAPI(QStringLiteral("@"));
    ASSERT_NE(session, nullptr);
    TMapiFolder* inbox = session->DefaultMsgStore()->InBox();
    // This message is kept on purpose across both drops below: it belongs to a session the server
    // will have closed by the time its body is read.
    std::vector<std::unique_ptr<TMAPIMessage>> unread = inbox->GetUnreadMessages();
    ASSERT_EQ(Subjects(unread), QStringList({QStringLiteral("A")}));

    // The session is kept from one receive run to the next; the server drops it meanwhile.
    peer->kick(user);
    // The folder's own call comes first: it has to notice the lost connection, log in again and
    // select INBOX before its search, without the caller doing anything.
    EXPECT_EQ(Subjects(inbox->GetUnreadMessages()), QStringList({QStringLiteral("A")}));
    // The second drop hits a call on the message instead of the folder. After a new login no
    // mailbox is selected, and a UID means nothing until INBOX is. The body is empty because
    // PlainMessage was given none.
    peer->kick(user);
    EXPECT_EQ(unread[0]->Body().trimmed(), QString()) << "the mailbox is selected again before the message is read";
    unread[0]->SetUnread(false);
    EXPECT_TRUE(peer->mailbox(user)[0].flags.contains(QStringLiteral("\\Seen")));
    // Storing the message, the logon, two logins again, the look at the mailbox.
    EXPECT_EQ(LoginLines(*peer, user, 5).size(), 5);
}

TEST_F(MailStore, TwentyFiveUnreadMessagesAreReadInBatchesOfTen)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    const QString user = peer->newUser(QStringLiteral("mapi-batches"));
    for (int i = 1; i <= 25; ++i)
        peer->append(user, PlainMessage(peer->depository, peer->address(user), QStringLiteral("m%1").arg(i)));
    // The read message comes on top of the 25 and must not appear in any batch: a 26th UID would
    // turn the last batch of 5 into one of 6.
    peer->append(user, PlainMessage(peer->depository, peer->address(user), QStringLiteral("seen")), "(\\Seen)");
    Profile(*peer, QStringLiteral("p"), user, true);
    {
        std::unique_ptr<TMAPISession> session = LogonMAPI(QStringLiteral("@"));
        ASSERT_NE(session, nullptr);
        const std::vector<std::unique_ptr<TMAPIMessage>> unread = session->DefaultMsgStore()->InBox()->GetUnreadMessages();
        ASSERT_EQ(unread.size(), 25u);
        EXPECT_EQ(unread.front()->Subject(), QStringLiteral("m1"));
        EXPECT_EQ(unread.back()->Subject(), QStringLiteral("m25"));
    }
    QList<int> batches;
    // A recorded command reads tag, UID, FETCH, set, so the set is field 3 counted from 0. Its
    // size is taken from the commas, which works because the UIDs are listed one by one; a range
    // such as 1:10 would count as one.
    for (const QString& command : peer->commands(user, QStringLiteral("LOGOUT")).filter(QStringLiteral("UID FETCH"))) {
        const QString set = command.section(QLatin1Char(' '), 3, 3);
        batches << int(set.split(QLatin1Char(',')).size());
        // The list needs the headers only, so no whole message is fetched for it. PEEK keeps the
        // server from setting \Seen, which a plain BODY fetch would do.
        EXPECT_TRUE(command.endsWith(QStringLiteral("BODY.PEEK[HEADER])"))) << command.toStdString();
    }
    EXPECT_EQ(batches, QList<int>({10, 10, 5}));
    // mailbox fetches whole messages in a session that is recorded for the same user, so it has to
    // come after the batches were counted, or its own UID FETCH would be among them.
    for (const MailPeer::Stored& stored : peer->mailbox(user)) {
        if (!stored.message.contains("Subject: seen")) {
            EXPECT_FALSE(stored.flags.contains(QStringLiteral("\\Seen")));
        }
    }
}

TEST_F(MailStore, AMessageOfTheOutboxGoesToEveryRecipientAndItsCopyToSent)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    const QString user = peer->newUser(QStringLiteral("mapi-sender"));
    const QString a = peer->newUser(QStringLiteral("mapi-to-a"));
    const QString b = peer->newUser(QStringLiteral("mapi-to-b"));
    Profile(*peer, QStringLiteral("p"), user, true);
    // The bytes run from 0 to 252 again and again, so the package holds NUL, CR, LF and bytes
    // above 127. It arrives equal only if nothing on the way treats it as text.
    QByteArray package;
    for (int i = 0; i < 50000; ++i)
        package += char(i % 253);
    const QString first = m_dir.write(QStringLiteral("MC0001_1.CRY"), package);
    // The content is the very sequence that ends a message in SMTP. Sent as it is, it would cut
    // the mail off there; the file name tries non-ASCII letters in the header as well.
    const QString second = m_dir.write(QStringLiteral("Письмо.CRY"), QByteArray("\r\n.\r\n"));

    std::unique_ptr<TMAPISession> session = LogonMAPI(QStringLiteral("@"));
    ASSERT_NE(session, nullptr);
    TMapiFolder* outbox = session->DefaultMsgStore()->OutBox();
    // The recipients come as one text parted by semicolons, and each must get a mail of its own
    // from a single Submit.
    std::unique_ptr<TMAPIMessage> message = outbox->CreateMessageProtocol(
        nullptr, QStringLiteral("SMTP"), peer->address(a) + QLatin1Char(';') + peer->address(b), QString(), QString(), QString());
    ASSERT_NE(message, nullptr);
    // The caller owns the message, yet the outbox counts it from its creation, before anything is
    // sent.
    EXPECT_EQ(outbox->MessageCount(), 1);
    message->SetSubject(QStringLiteral("TEST"));
    // The attachment belongs to the message, and the pointer is only for looking at it. Its name
    // is the file's name without the folder.
    TMAPIAttach* attach = message->AddAttach(first);
    EXPECT_EQ(attach->OriginalFileName(), QStringLiteral("MC0001_1.CRY"));
    EXPECT_EQ(attach->FileSize(), package.size());
    EXPECT_EQ(attach->AttachMethod(), ATTACH_BY_VALUE);
    message->AddAttach(second);
    EXPECT_EQ(message->AttachCount(), 2);
    EXPECT_TRUE(message->HasAttach());
    EXPECT_EQ(message->Recipients(), peer->address(a) + QLatin1Char(';') + peer->address(b));

    EXPECT_EQ(message->Submit(), S_OK);
    EXPECT_TRUE(message->SaveCopyInSentItems());
    EXPECT_EQ(outbox->MessageCount(), 0) << "a sent message leaves the outbox";
    // The message object stays usable after it has left the outbox; sending is what gives it a
    // time.
    EXPECT_FALSE(message->SubmitTime().isEmpty());

    // Both mailboxes are read from the server and parsed anew, so this compares what a receiver
    // gets, not what the sending object holds.
    for (const QString& recipient : {a, b}) {
        const QList<MailPeer::Stored> inbox = peer->mailbox(recipient);
        ASSERT_EQ(inbox.size(), 1) << recipient.toStdString();
        const TMimeMessage got(inbox[0].message);
        EXPECT_EQ(got.Subject(), QStringLiteral("TEST"));
        EXPECT_EQ(got.FromAddress(), peer->address(user));
        EXPECT_EQ(got.Header("X-Mailer"), QStringLiteral("ZELT"));
        ASSERT_EQ(got.AttachmentCount(), 2);
        EXPECT_EQ(got.AttachmentContent(0), package);
        EXPECT_EQ(got.AttachmentFileName(1), QStringLiteral("Письмо.CRY"));
        EXPECT_EQ(got.AttachmentContent(1), QByteArray("\r\n.\r\n"));
    }
    // One copy is kept, not one per recipient. It names both addresses in the order given and is
    // marked seen, so it does not show up as new mail.
    const QList<MailPeer::Stored> sent = peer->mailbox(user, "Sent");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].flags.contains(QStringLiteral("\\Seen")));
    EXPECT_EQ(TMimeMessage(sent[0].message).RecipientAddresses(), QStringList({peer->address(a), peer->address(b)}));
}

TEST_F(MailStore, AttachmentsOfAReceivedMessageByTheirMimeParts)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    const QString user = peer->newUser(QStringLiteral("mapi-attach"));
    // Four parts: the text body, which is no attachment, a file whose name is percent-encoded
    // UTF-8 and whose content is base64, an embedded message, and a reference to a file held
    // elsewhere. That makes three attachments, numbered from 0 in this order.
    peer->append(user, "From: depository@zelt.test\r\nSubject: parts\r\nMIME-Version: 1.0\r\n"
                       "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                       "--b\r\nContent-Type: text/plain\r\n\r\nbody\r\n"
                       "--b\r\nContent-Type: application/octet-stream\r\n"
                       "Content-Disposition: attachment; filename*=utf-8''%D0%9E%D1%82%D1%87%D1%91%D1%82.zip\r\n"
                       "Content-Transfer-Encoding: base64\r\n\r\nUEsDBAE=\r\n"
                       "--b\r\nContent-Type: message/rfc822\r\n\r\nSubject: inner\r\n\r\ninner\r\n"
                       "--b\r\nContent-Type: message/external-body; access-type=URL; URL=\"http://x.invalid/f\"; "
                       "name=\"far.zip\"\r\n\r\nContent-Type: application/zip\r\n\r\n"
                       "--b--\r\n");
    Profile(*peer, QStringLiteral("p"), user, true);
    std::unique_ptr<TMAPISession> session = LogonMAPI(QStringLiteral("@"));
    ASSERT_NE(session, nullptr);
    std::vector<std::unique_ptr<TMAPIMessage>> unread = session->DefaultMsgStore()->InBox()->GetUnreadMessages();
    ASSERT_EQ(unread.size(), 1u);
    TMAPIMessage& message = *unread[0];
    // HasAttach can answer from the message as it stands, but the list of attachments is filled by
    // RefreshAttaches. Code that walks AttachCount without that call sees none.
    EXPECT_TRUE(message.HasAttach());
    EXPECT_EQ(message.AttachCount(), 0) << "before RefreshAttaches";
    message.RefreshAttaches();
    ASSERT_EQ(message.AttachCount(), 3);

    // The method tells which attachments have bytes to save: only this first one is carried by
    // value.
    TMAPIAttach* file = message.Attaches(0);
    EXPECT_EQ(file->AttachMethod(), ATTACH_BY_VALUE);
    EXPECT_EQ(file->OriginalFileName(), QStringLiteral("Отчёт.zip"));
    EXPECT_EQ(file->AnyFileName(), QStringLiteral("Отчёт.zip"));
    EXPECT_EQ(file->FileSize(), 5);
    EXPECT_EQ(file->AttachNum(), 0);
    const QString target = m_dir.file(QStringLiteral("saved.zip"));
    file->SaveToFile(target);
    EXPECT_EQ(ReadFile(target), QByteArray("PK\x03\x04\x01", 5));
    file->SaveToFile(QString());
    EXPECT_FALSE(QFile::exists(m_dir.file(QStringLiteral("Отчёт.zip")))) << "without a name nothing is written";

    // Both refusals below share this target, so one look at the end shows that neither left a
    // file, not even an empty one.
    const QString never = m_dir.file(QStringLiteral("never"));
    try {
        message.Attaches(1)->SaveToFile(never);
        // Reached only when nothing was thrown; an exception of another type passes the catch and
        // fails the test as well.
        ADD_FAILURE() << "an embedded message was saved";
    } catch (const EInvalidAttachMethod& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid attach method (ATTACH_EMBEDDED_MSG)"));
        EXPECT_EQ(e.FileName, QString());
    }
    try {
        message.Attaches(2)->SaveToFile(never);
        ADD_FAILURE() << "a reference was saved";
    } catch (const EInvalidAttachMethod& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid attach method (ATTACH_BY_REFERENCE)"));
        // The exception carries the name the part gave itself, so a caller can tell the user which
        // file is missing. The embedded message above had none.
        EXPECT_EQ(e.FileName, QStringLiteral("far.zip"));
    }
    EXPECT_FALSE(QFile::exists(never));

    const QString missing = m_dir.file(QStringLiteral("missing.CRY"));
    // A draft from the outbox accepts attachments, so here it is the missing file that is refused,
    // at once and not at Submit.
    std::unique_ptr<TMAPIMessage> draft = session->DefaultMsgStore()->OutBox()->CreateMessage(
        peer->depository, QString(), QString(), QString());
    try {
        draft->AddAttach(missing);
        ADD_FAILURE() << "a missing file was attached";
    } catch (const EMAPIError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("TMAPIMessage.AddAttach(%1) - file not found").arg(missing));
    }
    // The file exists, it was saved above. So the refusal comes from the message having been
    // received, not from the file.
    EXPECT_THROW(message.AddAttach(target), EMAPIError) << "a received message stays as it came";
}

TEST(AttachFileLists, ItemsAsTheListsWriteThem)
{
    // Semicolons, commas and blanks all part items outside quotes, so an unquoted path with a
    // blank falls into two. Inside quotes they are kept, and a doubled quote stands for one. Empty
    // items vanish, so " ; a.cry ;; " gives just a.cry.
    const struct
    {
        const char* text;
        QStringList items;
    } cases[] = {
        {"a.cry;b.cry", {QStringLiteral("a.cry"), QStringLiteral("b.cry")}},
        {"a.cry, b.cry", {QStringLiteral("a.cry"), QStringLiteral("b.cry")}},
        {"\"/tmp/with blank.cry\";c.cry", {QStringLiteral("/tmp/with blank.cry"), QStringLiteral("c.cry")}},
        {"/tmp/with blank.cry", {QStringLiteral("/tmp/with"), QStringLiteral("blank.cry")}},
        {"\"say \"\"hi\"\".cry\"", {QStringLiteral("say \"hi\".cry")}},
        {" ; a.cry ;; ", {QStringLiteral("a.cry")}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitDelimitedFileList(QString::fromUtf8(c.text)), c.items) << c.text;
}

// An IMAP session whose server has only the mailboxes given, and whose search fails.
class FakeImap : public IImapConnection
{
public:
    // The names decide which folders a store finds. Whatever is not answered by them either fails
    // like a server's NO or gives an empty result, so a test needs no network.
    explicit FakeImap(QList<QByteArray> names) : m_names(std::move(names)) {}
    QList<TImapMailbox> List() override
    {
        QList<TImapMailbox> list;
        for (const QByteArray& n : m_names)
            list.append({n, {}});
        return list;
    }
    // A store without a Sent mailbox tries to make one; the refusal lets a test see how it goes on
    // without it.
    void Create(const QByteArray&) override { throw EMailReplyError(QStringLiteral("CREATE: NO [NOPERM] not allowed")); }
    TImapMailboxState Select(const QByteArray&) override { return {}; }
    TImapStatus Status(const QByteArray&) override { return {}; }
    QList<quint32> UidSearch(const QByteArray& criteria) override
    {
        // The criteria go into the text, so the logged error shows which search was sent.
        throw EMailReplyError(QStringLiteral("UID SEARCH %1: NO [SERVERBUG] broken").arg(QString::fromLatin1(criteria)));
    }
    QList<TImapMessageData> UidFetch(const QList<quint32>&, bool) override { return {}; }
    void UidStoreFlags(quint32, bool, const QByteArray&) override {}
    void UidExpunge(quint32) override {}
    void Append(const QByteArray&, const QByteArray&, const QByteArray&) override {}

private:
    QList<QByteArray> m_names;
};

TEST_F(MailStore, AStoreWithoutAnInboxIsRefusedInTheShortForm)
{
    const QString text = QStringLiteral("Error code: $8004010F - InBox folder not found.");
    // The session takes over the connection and looks for its folders while it is being built, so
    // the error comes out of the constructor and no half-built session remains.
    EXPECT_EQ(ErrorOf([] { TMAPISession session(std::make_unique<FakeImap>(QList<QByteArray>{"Sent", "Trash"}), {}); }),
              text);
    // The tab that follows the time and the closing CR LF are part of the search: the entry must
    // be this text and nothing more.
    EXPECT_TRUE(Log().contains(QStringLiteral("\t") + text + QStringLiteral("\r\n"))) << Log().toStdString();
}

TEST_F(MailStore, AServerFailureIsLoggedAndRaisedInTheLongForm)
{
    TMailProfile profile;
    profile.Name = QStringLiteral("fake");
    // Here INBOX is present but Sent is missing and cannot be made. Unlike a missing INBOX this
    // does not stop the session: the failure is logged, SentItems is null, and its bit is left out
    // of the mask.
    TMAPISession session(std::make_unique<FakeImap>(QList<QByteArray>{"INBOX", "Trash"}), profile);
    TMAPIMsgStore* store = session.DefaultMsgStore();
    EXPECT_EQ(store->SentItems(), nullptr) << "Sent could not be made";
    ASSERT_NE(store->WasteBasket(), nullptr);
    EXPECT_EQ(store->ValidFolderMask(), FOLDER_IPM_SUBTREE_VALID | FOLDER_IPM_INBOX_VALID | FOLDER_IPM_OUTBOX_VALID |
                                            FOLDER_IPM_WASTEBASKET_VALID);
    EXPECT_TRUE(Log().contains(QStringLiteral("lpszError: CREATE: NO [NOPERM] not allowed\rlpszComponent: IMAP\rGetDefaultFolder2")));

    // A server's refusal has no MAPI code of its own and comes out as 80004005, the general
    // failure, with the numeric details at 0. The server's words follow, then the step that
    // failed.
    const QString expected = QStringLiteral("ErrCode:80004005\rulVersion: 0\rulLowLevelError: 0\rulContext: 0\r"
                                            "lpszError: UID SEARCH UNSEEN: NO [SERVERBUG] broken\r"
                                            "lpszComponent: IMAP\rGetUnreadMessages - Table.Restrict");
    try {
        store->InBox()->GetUnreadMessages();
        ADD_FAILURE() << "no error";
    } catch (const EMAPIError& e) {
        EXPECT_EQ(e.message(), expected);
        EXPECT_EQ(e.Result, MAPI_E_CALL_FAILED);
    }
    // The text raised and the text logged are the same, so an error a user reports can be found in
    // the log.
    EXPECT_TRUE(Log().contains(expected));
    // The folder keeps the error after the exception has been caught, so a caller can still ask
    // for its parts. The assert comes before the result is dereferenced.
    ASSERT_TRUE(store->InBox()->GetLastError());
    EXPECT_EQ(store->InBox()->GetLastError()->lpszComponent, QStringLiteral("IMAP"));
}

} // namespace
