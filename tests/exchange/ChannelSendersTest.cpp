// The four channel senders end to end: a send run of real orders through the
// exchange folder, the mail store, SMTP and the web service, against
// temporary folders, the tests' mail server and the SOAP peer.

#include "ChannelTestSupport.h"
#include "ExchangeRunTestSupport.h"
#include "RefusingRelay.h"
#include "WebServiceTestSupport.h"

#include "ErrorOf.h"
#include "core/data/DataSet.h"
#include "core/settings/Registry.h"
#include "core/startup/Login.h"
#include "exchange/mail/MAPILog.h"
#include "exchange/mail/MailErrors.h"
#include "exchange/mail/MapiX.h"
#include "exchange/mail/MimeMessage.h"
#include "exchange/mail/mailUtils.h"
#include "exchange/senders/DirOrderSender.h"
#include "exchange/senders/MapiOrderSender.h"
#include "exchange/senders/SMTPOrderSender.h"
#include "exchange/senders/WSOrderSender.h"
#include "exchange/web/SoapHTTPRIO.h"
#include "exchange/web/SoapLayer.h"
#include "exchange/web/WSUtils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>


namespace {

// These templates are compared with whole lines from AttemptLines(), which cuts each log line at
// "Попытка отправки". They therefore have to start with those words and keep the closing dots; %1
// takes the attempt number, so a run that succeeds at once yields "... 1 из 3...".
const QString kMapiAttempt = QStringLiteral("Попытка отправки по электронной почте (MAPI) %1 из 3...");
const QString kSmtpAttempt = QStringLiteral("Попытка отправки по электронной почте (SMTP) %1 из 3...");
const QString kWebAttempt = QStringLiteral("Попытка отправки по web-каналу %1 из 3...");

// Shared fixture of the channel tests. A test stores its settings in ParamStore(), makes an order
// with Order(), runs it through SendOrder() and then compares the order's status, the delivered
// package and AttemptLines(). The channel-specific fixtures below add the accounts or the service
// session their sender needs.
class ChannelSend : public ExchangeRunTest
{
protected:
    void SetUp() override
    {
        ExchangeRunTest::SetUp();
        // A skip or a fatal failure in the base SetUp() only returns from that function, so it has
        // to be asked for here before the work folder is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        SetMAPILogFileName(work.file(QStringLiteral("MAPIlog.txt")));
    }

    void TearDown() override
    {
        // Both values are set through free functions and would outlive the test object, so they
        // are reset here. The CA file is cleared although SetUp() does not set it, which lets a
        // test set it without cleaning up. GoogleTest calls TearDown() even after a failed
        // SetUp(), and resetting names that were not set does no harm.
        SetMAPILogFileName(QString());
        SetMAPITrustedCAFile(QString());
        ExchangeRunTest::TearDown();
    }

    int Order(const QString& status = QStringLiteral("SEND"))
    {
        // The counter is static, so it runs on across the tests of one process: the file names go
        // c1.xml, c2.xml and so on, and a test that makes several orders in a loop does not reuse
        // a name. No test may depend on a particular number.
        static int counter = 0;
        return MakeOrder(status, 57, QStringLiteral("c%1.xml").arg(++counter));
    }

    // The send dialog's run of one order through the sender.
    void SendOrder(TOrderSender& sender, int order)
    {
        TDocumentCollection docs;
        docs.Add(order);
        // An order run hands over no files and false as the third argument, so the sender makes
        // the package from the documents. The tests that supply ready packages pass their paths
        // and true instead.
        sender.PrepareSenderAndSend(docs, {}, false, true, false);
    }

    // The program log's lines of the attempts and their outcomes, in order.
    QStringList AttemptLines() const
    {
        // Each log line is tested against the marks and contributes at most one entry, as the
        // break leaves the inner loop. The match is case-sensitive, so "Неуспешно! ..." is not
        // taken for "Успешно!". The text before the mark is dropped and the rest is kept, so a
        // failure entry still carries its error message.
        QStringList lines;
        for (const QString& line : LogText().split(QLatin1Char('\n')))
            for (const char* mark : {"Попытка отправки", "Успешно!", "Неуспешно! "})
                if (line.contains(QString::fromUtf8(mark))) {
                    lines << line.mid(line.indexOf(QString::fromUtf8(mark))).trimmed();
                    break;
                }
        return lines;
    }

    // The package a mail of the depository carries: one ".CRY" attachment,
    // decrypted with the depository's key into a zip of the order.
    void ExpectOnePackage(const TMimeMessage& mail)
    {
        // The later lines read attachment 0, so the count is asserted first. A failed ASSERT here
        // leaves only this helper; the calling test goes on and is still reported as failed.
        ASSERT_EQ(mail.AttachmentCount(), 1);
        EXPECT_TRUE(mail.AttachmentFileName(0).endsWith(QStringLiteral(".CRY"))) << mail.AttachmentFileName(0);
        const QString cry = work.file(QStringLiteral("got/") + mail.AttachmentFileName(0));
        // QFile does not create directories, so "got" has to exist before the file is opened for
        // writing.
        QDir().mkpath(QFileInfo(cry).absolutePath());
        QFile file(cry);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(mail.AttachmentContent(0));
        // Closing flushes the bytes to disk, which has to happen before the decryption opens the
        // same file by name. Its output gets ".zip" appended to the full name, so the encrypted
        // input is not overwritten.
        file.close();
        const QString plain = DecryptWithDepositoryKey(cry, cry + QStringLiteral(".zip"));
        EXPECT_FALSE(ZipEntries(plain).isEmpty());
    }
};

// --- the exchange folder ---

TEST_F(ChannelSend, TheFolderChannelPutsThePackageIntoTheFolderItMakes)
{
    // Neither "exchange" nor "out" exists yet, so the sender has to create both levels of the
    // path.
    const QString folder = work.file(QStringLiteral("exchange/out"));
    ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), folder);
    TDirOrderSender sender;
    const int order = Order();

    SendOrder(sender, order);

    // The setting is stored without a closing slash and the sender reports it with one;
    // TFolderGoneSender below relies on this too.
    EXPECT_EQ(sender.ExportDir(), folder + QLatin1Char('/'));
    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << files;
    EXPECT_TRUE(files[0].endsWith(QStringLiteral(".CRY"))) << files;
    const QString plain = DecryptWithDepositoryKey(folder + QLatin1Char('/') + files[0], work.file(QStringLiteral("p.zip")));
    EXPECT_FALSE(ZipEntries(plain).isEmpty());
    EXPECT_EQ(Status(order), QStringLiteral("WCONF"));
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles();
    // Copying to a folder is not a numbered attempt, so unlike the mail and web channels this one
    // leaves no attempt lines in the log.
    EXPECT_FALSE(LogText().contains(QStringLiteral("Попытка отправки")));
}

TEST_F(ChannelSend, TheFolderChannelReplacesAFileOfTheSameName)
{
    const QString folder = work.file(QStringLiteral("out"));
    ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), folder);
    const QString package = work.write(QStringLiteral("MC0001_1.zip"), "plain");
    // The run is given the path of the .zip, but what has to arrive is the .CRY file of the same
    // base name beside it. The two have different contents, so the final comparison also shows
    // which one was copied.
    work.write(QStringLiteral("MC0001_1.CRY"), "new package");
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("/MC0001_1.CRY");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old content is 56 bytes and the new one 11. Writing over the file without truncating it
    // would leave 45 old bytes at the end, and the exact comparison below would fail.
    old.write("an old package of the same name, longer than the new one");
    old.close();
    TDirOrderSender sender;
    TDocumentCollection docs;

    sender.PrepareSenderAndSend(docs, {package}, true, true, false);

    EXPECT_EQ(ReadFile(target), QByteArray("new package"));
}

// The folder gives way between its making and the copy: the run fails and
// no document counts as sent.
class TFolderGoneSender : public TDirOrderSender
{
public:
    void Initialize() override
    {
        TDirOrderSender::Initialize();
        // The base class has just made the folder, and ExportDir() ends with a slash. Chopping one
        // character turns ".../out/" into ".../out", the path at which a plain file can be put.
        // With a file in its place, nothing can be copied below that path, whatever rights the
        // user running the tests has.
        const QString folder = ExportDir().chopped(1);
        QDir(folder).removeRecursively();
        QFile file(folder);
        if (file.open(QIODevice::WriteOnly))
            file.write("not a folder");
    }
};

TEST_F(ChannelSend, ACopyThatFailsFailsTheRunAndLeavesTheStatuses)
{
    ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), work.file(QStringLiteral("out")));
    TFolderGoneSender sender;
    const int order = Order();
    TDocumentCollection docs;
    docs.Add(order);

    const QString error = ErrorOf([&] { sender.PrepareSenderAndSend(docs, {}, false, true, false); });

    EXPECT_TRUE(error.startsWith(QStringLiteral("Не удалось скопировать файл "))) << error;
    // The status may change only after the copy has succeeded: an order left at SEND can be sent
    // again, while a premature WCONF would hide that nothing arrived. The temporary package has to
    // go on the failure path as well.
    EXPECT_EQ(Status(order), QStringLiteral("SEND"));
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles();
}

// Channels that cannot start warn and stop without a further message.
TEST_F(ChannelSend, AChannelThatCannotStartWarnsAndStopsSilently)
{
    // The sender is held as a factory rather than an object, so it is constructed inside the loop,
    // after the settings of the test are in place, and each case starts with a new one.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TOrderSender>()> make;
        const char* warning;
    };
    const Case cases[] = {
        {"no export folder", [] { return std::make_unique<TDirOrderSender>(); },
         "Не указана папка для исходящих документов"},
        {"no mail store profile", [] { return std::make_unique<TMapiOrderSender>(); },
         "Не удалось инициализировать почтовую систему\rНет профиля почты «нет такого профиля» (параметр MAILER_ACCOUNT): "
         "профили почты хранятся в файле настроек ~/.config/zelt/registry/HKEY_CURRENT_USER.ini, раздел "
         "Software\\KVB\\Zelt\\Mail\\Profiles."},
    };
    // The name has to match no stored profile and is repeated inside the expected warning, so the
    // two texts must be changed together. The folder case depends on COMMFOLDERS_EXPORTDIR having
    // no value, which is why this test does not set it.
    ParamStore()->SetPBNS(QStringLiteral("MAILER_ACCOUNT"), QStringLiteral("нет такого профиля"));
    for (const Case& c : cases) {
        // Warnings pile up over the cases. Remembering the count and comparing from that index on
        // shows just the current case's warnings, and comparing with a one-element list also
        // rejects a second message.
        const qsizetype warned = Texts(TMessageKind::Warning).size();
        const std::unique_ptr<TOrderSender> sender = c.make();
        const int order = Order();
        TDocumentCollection docs;
        docs.Add(order);
        EXPECT_THROW(sender->PrepareSenderAndSend(docs, {}, false, true, false), EAbort) << c.name;
        EXPECT_EQ(Texts(TMessageKind::Warning).mid(warned), QStringList{QString::fromUtf8(c.warning)}) << c.name;
        EXPECT_EQ(Status(order), QStringLiteral("SEND")) << c.name;
        EXPECT_TRUE(sender->Log().isEmpty()) << c.name;
    }
}

// Without the depository's keys a channel refuses to send, yet the settings
// dialog still reads what is stored, so saving it back loses nothing.
TEST_F(ChannelSend, WithoutTheDepositorysKeysTheSettingsStillReadTheChannel)
{
    // This removes the key rows under the depository's person code, so the key check in
    // LoadParams() fails although the export folder itself is set correctly.
    Exec(QStringLiteral("delete from sig_keys where person_code = 'KVB000000000'"));
    const QString folder = work.file(QStringLiteral("out"));
    ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), folder);
    const qsizetype warned = Texts(TMessageKind::Warning).size();

    TDirOrderSender sending;
    EXPECT_THROW(sending.LoadParams(), EAbort);
    EXPECT_EQ(Texts(TMessageKind::Warning).mid(warned).size(), 1);

    TDirOrderSender editing;
    editing.LoadParamsForEditing();
    EXPECT_EQ(editing.ExportDir(), folder + QLatin1Char('/'));
    // The count still starts from the same index as before, so it includes the one warning from
    // the sending object. Staying at 1 proves that loading for editing added none.
    EXPECT_EQ(Texts(TMessageKind::Warning).mid(warned).size(), 1);
    // The next sending run checks the keys again.
    EXPECT_THROW(editing.LoadParams(), EAbort);
}

// --- the mail store ---

class MailStoreSend : public ChannelSend
{
protected:
    // The participant's profile on the peer (its SMTP through the port given),
    // made the sender's account; the depository's address as KVBAddress.
    void Configure(const MailPeer& peer, int smtpPort = 0)
    {
        // Tests call Configure() more than once and then expect exactly one mail in the
        // depository's box, so each call needs accounts whose mailboxes start empty. Names kept
        // from an earlier call would point at boxes that already hold mail.
        participant = peer.newUser(QStringLiteral("mapisend-participant"));
        depository = peer.newUser(QStringLiteral("mapisend-depository"));
        extra = peer.newUser(QStringLiteral("mapisend-extra"));
        UsePeerProfile(peer, QStringLiteral("Обмен"), participant, smtpPort);
        ParamStore()->SetPBNS(QStringLiteral("MAILER_MAILTYPE"), QStringLiteral("SMTP"));
        ParamStore()->SetPBNS(QStringLiteral("MAILER_KVBADDRESS"), peer.address(depository));
        // The additional address is stored in every configuration but gets mail only when
        // MAILER_USEADDITIONALADDRESS is true, so tests can check both that it is listed in the
        // log and that it receives nothing.
        ParamStore()->SetPBNS(QStringLiteral("MAILER_ADDKVBADDR"), peer.address(extra));
    }

    QString participant, depository, extra;
};

TEST_F(MailStoreSend, AnOrderReachesTheDepositoryWithACopyInSent)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    for (const bool testMode : {false, true}) {
        Configure(*peer);
        ParamStore()->SetPBNB(QStringLiteral("TestMessages"), testMode);
        TMapiOrderSender sender;
        const int order = Order();

        SendOrder(sender, order);

        const QList<MailPeer::Stored> inbox = peer->mailbox(depository);
        ASSERT_EQ(inbox.size(), 1) << testMode;
        const TMimeMessage mail(inbox[0].message);
        EXPECT_EQ(mail.Subject(), testMode ? QStringLiteral("TEST") : QString());
        EXPECT_EQ(mail.FromAddress(), peer->address(participant));
        ExpectOnePackage(mail);
        const QList<MailPeer::Stored> sent = peer->mailbox(participant, "Sent");
        ASSERT_EQ(sent.size(), 1);
        // The attachment name ties the copy in Sent to the delivered mail; a copy of some other
        // message would differ here.
        EXPECT_EQ(TMimeMessage(sent[0].message).AttachmentFileName(0), mail.AttachmentFileName(0));
        // The additional address is shown though not used.
        EXPECT_TRUE(peer->mailbox(extra).isEmpty());
        // The first two log lines are skipped, and the next four describe the channel. They are
        // compared as a block, so their order and the leading tabs count.
        EXPECT_EQ(sender.Log().mid(2, 4),
                  (QStringList{QStringLiteral("Способ отправки: электронная почта"),
                               QStringLiteral("\tПараметры: тип почты Почта Интернет"),
                               QStringLiteral("\tполучатель ") + peer->address(depository),
                               QStringLiteral("\tдополнительно ") + peer->address(extra)}));
        EXPECT_EQ(Status(order), QStringLiteral("WCONF"));
    }
    // The program log covers both passes of the loop. The attempt number starts again at 1 for
    // each run, so the second order does not continue with 2.
    EXPECT_EQ(AttemptLines(), (QStringList{kMapiAttempt.arg(1), QStringLiteral("Успешно!"), kMapiAttempt.arg(1),
                                           QStringLiteral("Успешно!")}));
}

TEST_F(MailStoreSend, AnEmptyRunSubmitsNothing)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    Configure(*peer);
    TMapiOrderSender sender;
    TDocumentCollection docs;

    sender.PrepareSenderAndSend(docs, {}, false, true, false);

    EXPECT_TRUE(peer->mailbox(depository).isEmpty());
    EXPECT_TRUE(peer->mailbox(participant, "Sent").isEmpty());
}

TEST_F(MailStoreSend, TwoRefusedSubmissionsAreTriedAgainWithANewMessageEachTime)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    // The relay turns down the first two submissions and lets later ones through to the real SMTP
    // port. With three attempts allowed, the last one succeeds, which gives six log entries:
    // attempt 1, failure, attempt 2, failure, attempt 3, success.
    RefusingRelay relay(peer->smtp, 2);
    Configure(*peer, relay.port());
    ParamStore()->SetPBNB(QStringLiteral("MAILER_USEADDITIONALADDRESS"), true);
    TMapiOrderSender sender;
    const int order = Order();

    SendOrder(sender, order);

    const QStringList lines = AttemptLines();
    ASSERT_EQ(lines.size(), 6) << lines;
    EXPECT_EQ(lines[0], kMapiAttempt.arg(1));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Неуспешно! "))) << lines;
    EXPECT_EQ(lines[2], kMapiAttempt.arg(2));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Неуспешно! "))) << lines;
    EXPECT_EQ(lines.mid(4), (QStringList{kMapiAttempt.arg(3), QStringLiteral("Успешно!")}));
    EXPECT_EQ(peer->mailbox(depository).size(), 1);
    EXPECT_EQ(peer->mailbox(extra).size(), 1);
    // A refused attempt must leave nothing behind. If the messages of attempts 1 and 2 stayed in
    // Sent, this count would be 3 rather than 1.
    EXPECT_EQ(peer->mailbox(participant, "Sent").size(), 1);
    EXPECT_EQ(Status(order), QStringLiteral("WCONF"));
}

TEST_F(ChannelSend, TheMailTypeIsNamedByItsProtocol)
{
    // The protocol is matched as a whole word without regard to case: "EX" and "ex" give the same
    // name, while "exchange", which merely begins with "ex", falls through to the Internet mail
    // name, as does an empty string.
    const struct {
        const char* protocol;
        const char* name;
    } cases[] = {{"openmail", "HP OpenMail"}, {"OpenMail", "HP OpenMail"}, {"EX", "MS Exchange server"},
                 {"ex", "MS Exchange server"}, {"SMTP", "Почта Интернет"}, {"", "Почта Интернет"},
                 {"exchange", "Почта Интернет"}};
    TMapiOrderSender sender;
    for (const auto& c : cases) {
        sender.SetMailProtocol(QString::fromUtf8(c.protocol));
        EXPECT_EQ(sender.MailProtocolName(), QString::fromUtf8(c.name)) << c.protocol;
    }
}

// --- SMTP ---

class SmtpSend : public ChannelSend
{
protected:
    void Configure(const MailPeer& peer, int port, TUseTLS tls)
    {
        participant = peer.newUser(QStringLiteral("smtpsend-participant"));
        depository = peer.newUser(QStringLiteral("smtpsend-depository"));
        extra = peer.newUser(QStringLiteral("smtpsend-extra"));
        TParamStore* params = ParamStore();
        params->SetPBNS(QStringLiteral("MAILER_SMTPHOST"), peer.server(port));
        params->SetPBNI(QStringLiteral("MAILER_SMTPTLS"), int(tls));
        params->SetPBNS(QStringLiteral("MAILER_SMTPSENDERNAME"), QStringLiteral("Участник"));
        params->SetPBNS(QStringLiteral("MAILER_SMTPSENDERADDR"), peer.address(participant));
        params->SetPBNB(QStringLiteral("MAILER_SMTPCHECKAUTHENTICITY"), true);
        params->SetPBNS(QStringLiteral("MAILER_SMTPUSERNAME"), participant);
        // The store holds passwords scrambled, so the test has to scramble the value as the
        // program would; a plain one would not give the peer's password when the sender loads it.
        params->SetPBNS(QStringLiteral("MAILER_SMTPPASSWORD"), ScrambleStr(peer.password));
        params->SetPBNS(QStringLiteral("MAILER_KVBADDRESS"), peer.address(depository));
        // The leading space is deliberate test data: the case that uses the additional address
        // still expects the mail to arrive there.
        params->SetPBNS(QStringLiteral("MAILER_ADDKVBADDR"), QStringLiteral(" ") + peer.address(extra));
        // A new sender for each call keeps the parameters loaded in one case out of the next. The
        // peer's CA file is given to its mail object before any run, so that the TLS modes can
        // verify the peer's certificate.
        sender = std::make_unique<TSMTPOrderSender>();
        sender->SMTPMail().SetCAFile(peer.ca);
    }

    QString participant, depository, extra;
    std::unique_ptr<TSMTPOrderSender> sender;
};

TEST_F(SmtpSend, EveryTlsModeCarriesTheOrderToTheDepository)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    const struct {
        TUseTLS tls;
        // A pointer to member lets the table name the port before a peer's values are read; it is
        // resolved for the actual peer in the loop. The first and last cases use the same port, so
        // the difference in encryption between them comes from the mode and not from the port.
        int MailPeer::*port;
        bool testMode;
        bool useAdditional;
    } cases[] = {
        {TUseTLS::utNoTLSSupport, &MailPeer::smtp, false, false},
        {TUseTLS::utUseImplicitTLS, &MailPeer::smtps, true, false},
        {TUseTLS::utUseRequireTLS, &MailPeer::smtpStartTls, false, true},
        {TUseTLS::utUseExplicitTLS, &MailPeer::smtp, false, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        Configure(*peer, (*peer).*c.port, c.tls);
        ParamStore()->SetPBNB(QStringLiteral("TestMessages"), c.testMode);
        ParamStore()->SetPBNB(QStringLiteral("MAILER_USEADDITIONALADDRESS"), c.useAdditional);
        const int order = Order();

        SendOrder(*sender, order);

        EXPECT_EQ(sender->TLS(), c.tls) << n;
        const QList<MailPeer::Stored> inbox = peer->mailbox(depository);
        ASSERT_EQ(inbox.size(), 1) << n;
        const TMimeMessage mail(inbox[0].message);
        EXPECT_EQ(mail.Subject(), c.testMode ? QStringLiteral("TEST") : QString()) << n;
        EXPECT_EQ(mail.FromAddress(), peer->address(participant)) << n;
        ExpectOnePackage(mail);
        EXPECT_EQ(peer->mailbox(extra).size(), c.useAdditional ? 1 : 0) << n;
        const QStringList session = peer->smtpSession(peer->address(participant));
        EXPECT_EQ(session.filter(QStringLiteral("AUTH PLAIN %1 accepted").arg(participant)).size(), 1) << n;
        // Both sides are booleans: a session without any "TLS=yes" line is expected exactly when
        // the mode is utNoTLSSupport. The explicit mode on the plain port must therefore have
        // switched to TLS too.
        EXPECT_EQ(session.filter(QStringLiteral("TLS=yes")).isEmpty(), c.tls == TUseTLS::utNoTLSSupport) << n;
        EXPECT_EQ(sender->Log().mid(2, 4),
                  (QStringList{QStringLiteral("Способ отправки: электронная почта"),
                               QStringLiteral("\tПараметры: тип почты - SMTP"),
                               QStringLiteral("\t           получатель ") + peer->address(depository),
                               QStringLiteral("\t           дополнительно  ") + peer->address(extra)}))
            << n;
        EXPECT_EQ(Status(order), QStringLiteral("WCONF")) << n;
    }
}

TEST_F(SmtpSend, AnEmptyRunMailsNothing)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    Configure(*peer, peer->smtp, TUseTLS::utNoTLSSupport);
    TDocumentCollection docs;

    sender->PrepareSenderAndSend(docs, {}, false, true, false);
    // The second run on the same object shows that an empty run leaves no state behind that would
    // make the next one send something.
    sender->PrepareSenderAndSend(docs, {}, false, true, false);

    EXPECT_TRUE(peer->mailbox(depository).isEmpty());
    EXPECT_TRUE(peer->smtpSession(peer->address(participant)).isEmpty());
}

TEST_F(SmtpSend, TwoRefusedConnectionsAreTriedAgain)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    RefusingRelay relay(peer->smtp, 2);
    Configure(*peer, relay.port(), TUseTLS::utNoTLSSupport);
    const int order = Order();

    SendOrder(*sender, order);

    const QStringList lines = AttemptLines();
    ASSERT_EQ(lines.size(), 6) << lines;
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Неуспешно! ") + kConnectErrorText.trimmed())) << lines;
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Неуспешно! "))) << lines;
    EXPECT_EQ((QStringList{lines[0], lines[2], lines[4], lines[5]}),
              (QStringList{kSmtpAttempt.arg(1), kSmtpAttempt.arg(2), kSmtpAttempt.arg(3), QStringLiteral("Успешно!")}));
    // Two refused connections and the one that is passed on make three; a higher number would mean
    // extra connections within an attempt.
    EXPECT_EQ(relay.accepted(), 3);
    EXPECT_EQ(peer->mailbox(depository).size(), 1);
    EXPECT_EQ(Status(order), QStringLiteral("WCONF"));
}

TEST_F(SmtpSend, ThreeFailuresFailTheRunAndAnErrorOfAnotherKindIsNotRetried)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    // Three refusals use up all the attempts, so the last error leaves PrepareSenderAndSend() as
    // an exception and the order keeps its SEND status.
    RefusingRelay relay(peer->smtp, 3);
    Configure(*peer, relay.port(), TUseTLS::utNoTLSSupport);
    const int order = Order();
    TDocumentCollection docs;
    docs.Add(order);

    EXPECT_THROW(sender->PrepareSenderAndSend(docs, {}, false, true, false), EMailSessionError);
    EXPECT_EQ(relay.accepted(), 3);
    EXPECT_EQ(Status(order), QStringLiteral("SEND"));
    EXPECT_EQ(AttemptLines().filter(QStringLiteral("Попытка")).size(), 3);

    // A package whose encrypted twin is missing cannot be read: no further attempt.
    Configure(*peer, peer->smtp, TUseTLS::utNoTLSSupport);
    // Only lost.zip is written, with no lost.CRY beside it. Reading the package then fails after
    // attempt 1 has been logged, and since this is not a mail session error the run ends there:
    // one attempt line and no failure line.
    const QString package = work.write(QStringLiteral("lost.zip"), "plain");
    const qsizetype before = AttemptLines().size();
    TDocumentCollection none;
    const QString error = ErrorOf([&] { sender->PrepareSenderAndSend(none, {package}, true, true, false); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("Не удалось прочитать файл"))) << error;
    EXPECT_EQ(AttemptLines().mid(before), QStringList{kSmtpAttempt.arg(1)});
}

TEST_F(SmtpSend, ThePop3AccountLogsOnAndIsNotSavedAsTheSmtps)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    Configure(*peer, peer->smtp, TUseTLS::utNoTLSSupport);
    const QString pop3User = peer->newUser(QStringLiteral("smtpsend-pop3"));
    TParamStore* params = ParamStore();
    params->SetPBNB(QStringLiteral("MAILER_SMTPASPOP3SERVER"), true);
    // The SMTP password is made wrong on purpose, so a successful logon can come only from the
    // POP3 account. The sender address remains the participant's, which is why the session is
    // looked up by that address and then searched for the POP3 user.
    params->SetPBNS(QStringLiteral("MAILER_SMTPPASSWORD"), ScrambleStr(QStringLiteral("не тот пароль")));
    params->SetPBNS(QStringLiteral("MAILER_POP3USERNAME"), pop3User);
    params->SetPBNS(QStringLiteral("MAILER_POP3PASSWORD"), ScrambleStr(peer->password));

    SendOrder(*sender, Order());

    EXPECT_EQ(sender->UserName(), pop3User);
    const QStringList session = peer->smtpSession(peer->address(participant));
    EXPECT_EQ(session.filter(QStringLiteral("AUTH PLAIN %1 accepted").arg(pop3User)).size(), 1) << session;
    EXPECT_EQ(peer->mailbox(depository).size(), 1);

    // Saving writes the sender's settings, persistent, and leaves both accounts alone.
    sender->SetHost(QStringLiteral("smtp.example.invalid:2525"));
    sender->SetTLS(TUseTLS::utUseExplicitTLS);
    // While the POP3 account is in use, these values belong to neither stored account. Saving must
    // skip them, or "changed" would replace one of the two user names and passwords checked below.
    sender->SetUserName(QStringLiteral("changed"));
    sender->SetPassword(QStringLiteral("changed"));
    sender->PermanentSaveParams();
    EXPECT_EQ(params->GetPBNS(QStringLiteral("MAILER_SMTPHOST")), QStringLiteral("smtp.example.invalid:2525"));
    // The mode is stored as the number of its enumerator, so this pins utUseExplicitTLS to 3;
    // renumbering the enumeration would change the meaning of settings already saved.
    EXPECT_EQ(params->GetPBNI(QStringLiteral("MAILER_SMTPTLS")), 3);
    EXPECT_EQ(params->GetPBNS(QStringLiteral("MAILER_POP3USERNAME")), pop3User);
    EXPECT_EQ(UnscrambleStr(params->GetPBNS(QStringLiteral("MAILER_POP3PASSWORD"))), peer->password);
    EXPECT_EQ(params->GetPBNS(QStringLiteral("MAILER_SMTPUSERNAME")), participant);
    EXPECT_EQ(UnscrambleStr(params->GetPBNS(QStringLiteral("MAILER_SMTPPASSWORD"))), QStringLiteral("не тот пароль"));
    for (const char* name : {"MAILER_SMTPHOST", "MAILER_SMTPSENDERNAME", "MAILER_SMTPSENDERADDR",
                             "MAILER_SMTPCHECKAUTHENTICITY", "MAILER_SMTPASPOP3SERVER", "MAILER_SMTPTLS"})
        EXPECT_TRUE(params->IsPersistent(QString::fromLatin1(name))) << name;

    // With its own account the SMTP's user and password are saved, the password scrambled.
    sender->SetAsPOP3Server(false);
    sender->PermanentSaveParams();
    EXPECT_EQ(params->GetPBNS(QStringLiteral("MAILER_SMTPUSERNAME")), QStringLiteral("changed"));
    EXPECT_NE(params->GetPBNS(QStringLiteral("MAILER_SMTPPASSWORD")), QStringLiteral("changed"));
    EXPECT_EQ(UnscrambleStr(params->GetPBNS(QStringLiteral("MAILER_SMTPPASSWORD"))), QStringLiteral("changed"));
    EXPECT_TRUE(params->IsPersistent(QStringLiteral("MAILER_SMTPPASSWORD")));
    EXPECT_EQ(params->GetPBNS(QStringLiteral("MAILER_POP3USERNAME")), pop3User);
}

TEST_F(SmtpSend, TheConnectionCheckLogsOnOnce)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    Configure(*peer, peer->smtpStartTls, TUseTLS::utUseRequireTLS);
    // No send run takes place here, so the test has to load the parameters itself before the
    // connection is checked.
    sender->LoadParams();
    EXPECT_TRUE(sender->CheckConnection());
    const QStringList log = QString::fromUtf8(ReadFile(peer->smtpLog)).split(QLatin1Char('\n'));
    EXPECT_EQ(log.filter(QStringLiteral("AUTH PLAIN %1 accepted").arg(participant)).size(), 1);
}

// --- the web service ---

class WebSend : public WithSoapSession<ChannelSend>
{
protected:
    // The peer records a finished upload as "completed <name> <size> <sha256>". The anchored
    // pattern leaves out the session's other entries, so the list holds one line for each package
    // that arrived whole.
    QStringList Completed() const { return peer->record(session).filter(QRegularExpression(QStringLiteral("^completed "))); }
};

TEST_F(WebSend, AnOrderGoesUpUnencryptedAndIsDeliveredToTheDepository)
{
    TWSOrderSender sender;
    const int order = Order();

    SendOrder(sender, order);

    const QStringList completed = Completed();
    ASSERT_EQ(completed.size(), 1) << peer->record(session);
    // Field 1 of the space-separated line is the file name. The .zip ending, in place of .CRY,
    // shows that this channel uploads the package itself and not its encrypted twin.
    EXPECT_TRUE(completed[0].section(QLatin1Char(' '), 1, 1).endsWith(QStringLiteral(".zip"))) << completed;
    // A successful upload already counts as delivery, so the order goes straight to DELIVEREDKVB
    // and not to WCONF as with the folder and mail channels.
    EXPECT_EQ(Status(order), QStringLiteral("DELIVEREDKVB"));
    EXPECT_EQ(AttemptLines(), (QStringList{kWebAttempt.arg(1), QStringLiteral("Успешно!")}));
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles();
}

TEST_F(WebSend, EachPackageGoesUpWholeInOneCallOrInParts)
{
    TWSOrderSender sender;
    QStringList files, expected;
    // One size for a package sent in a single call and one for a package that has to be split; the
    // odd last byte of 150001 makes a final part that is cut short show up in both size and hash.
    for (const qint64 size : {5000, 150001}) {
        QByteArray bytes(size, Qt::Uninitialized);
        // The loop fills every byte of the uninitialized array with a repeatable pattern that also
        // depends on the size: for 5000 the first two values are 5000 % 251 = 231 and 12919 % 251
        // = 118. The pattern repeats after 251 bytes, so parts of a round length begin at
        // different points of it, and a misplaced part alters the hash.
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char((i * 7919 + size) % 251);
        const QString name = QStringLiteral("pkg%1.zip").arg(size);
        files << work.write(name, bytes);
        expected << QStringLiteral("completed %1 %2 %3")
                        .arg(name)
                        .arg(size)
                        .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    }
    TDocumentCollection none;

    sender.PrepareSenderAndSend(none, files, true, true, false);

    EXPECT_EQ(Completed(), expected);
    // Attempts are counted for each package: two files in one run log attempt 1 twice, each
    // followed by its own success.
    EXPECT_EQ(AttemptLines(), (QStringList{kWebAttempt.arg(1), QStringLiteral("Успешно!"), kWebAttempt.arg(1),
                                           QStringLiteral("Успешно!")}));
}

TEST_F(WebSend, AnUnreachableServiceIsTriedThreeTimesAndAFaultOnce)
{
    for (const TServiceFailure& c : kServiceFailures) {
        TWSOrderSender sender;
        const int order = Order();
        FailService(c, "PutPackageExt");
        // The log grows over the cases, so the number of lines so far is kept and only the later
        // ones are examined.
        const qsizetype before = AttemptLines().size();
        TDocumentCollection docs;
        docs.Add(order);

        // An unreachable service has to surface as the HTTP exception type, while a fault is
        // recognised by the service's own text in the error message.
        if (c.unreachable)
            EXPECT_THROW(sender.PrepareSenderAndSend(docs, {}, false, true, false), ESOAPHTTPException) << c.name;
        else
            EXPECT_TRUE(ErrorOf([&] { sender.PrepareSenderAndSend(docs, {}, false, true, false); })
                            .contains(QStringLiteral("Отказ в операции PutPackageExt")))
                << c.name;

        const QStringList lines = AttemptLines().mid(before);
        EXPECT_EQ(lines.filter(QStringLiteral("Попытка")).size(), c.attempts) << c.name << lines;
        // The last failure is thrown and not logged as a failure line, so there is one fewer than
        // attempts: 3 attempts give 2 lines, a single attempt gives none.
        EXPECT_EQ(lines.filter(QStringLiteral("Неуспешно! ")).size(), c.attempts - 1) << c.name << lines;
        EXPECT_EQ(Status(order), QStringLiteral("SEND")) << c.name;
        EXPECT_TRUE(Completed().isEmpty()) << c.name;
    }
}

// The settings each channel keeps go back to the store, persistent.
TEST_F(ChannelSend, TheMailStoreAndFolderSettingsAreSavedPersistent)
{
    TMapiOrderSender mapi;
    mapi.SetMailAccount(QStringLiteral("Обмен"));
    mapi.SetMailProtocol(QStringLiteral("ex"));
    mapi.PermanentSaveParams();
    TDirOrderSender dir;
    // The path is set without a closing slash and expected back from the store with one, so the
    // slash is added before saving. The mail type, by contrast, is stored as entered, "ex", and
    // not as its display name.
    dir.SetExportDir(QStringLiteral("/var/exchange/out"));
    dir.PermanentSaveParams();
    const struct {
        const char* name;
        const char* value;
    } cases[] = {{"MAILER_ACCOUNT", "Обмен"}, {"MAILER_MAILTYPE", "ex"}, {"COMMFOLDERS_EXPORTDIR", "/var/exchange/out/"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ParamStore()->GetPBNS(QString::fromLatin1(c.name)), QString::fromUtf8(c.value)) << c.name;
        EXPECT_TRUE(ParamStore()->IsPersistent(QString::fromLatin1(c.name))) << c.name;
    }
}

} // namespace
