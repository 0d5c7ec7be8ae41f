// The channel receivers end to end: receive runs over the incoming folder, a
// chosen file, the mail store, a POP3 mailbox and the web service, against
// temporary folders, the tests' mail server and the SOAP peer.

#include "ChannelTestSupport.h"
#include "ReceiveTestSupport.h"
#include "WebServiceTestSupport.h"

#include "ErrorOf.h"
#include "ScopedEnv.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/startup/Login.h"
#include "exchange/mail/MAPILog.h"
#include "exchange/mail/MailErrors.h"
#include "exchange/mail/MapiX.h"
#include "exchange/mail/mailUtils.h"
#include "exchange/receivers/ChannelReceivers.h"
#include "exchange/receivers/DepositorySender.h"
#include "exchange/receivers/DirOrderReceiver.h"
#include "exchange/receivers/MailOrderReceiver.h"
#include "exchange/receivers/POP3OrderReceiver.h"
#include "exchange/receivers/WSReceiver.h"
#include "exchange/senders/ChannelSenders.h"
#include "exchange/senders/DirOrderSender.h"
#include "exchange/senders/MapiOrderSender.h"
#include "exchange/senders/SMTPOrderSender.h"
#include "exchange/senders/WSOrderSender.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>


namespace {

// The registered channels by their types.
TOrderSender* MapiSender() { return MapiOrderSender(); }
// Each function turns a channel's own type into the base pointer, so that one table can hold the
// four senders and four receivers and compare them with what the Find functions return.
TOrderSender* DirSender() { return DirOrderSender(); }
TOrderSender* SmtpSender() { return SMTPOrderSender(); }
TOrderSender* WebSender() { return WSOrderSender(); }
TOrderReceiver* MailReceiver() { return MailOrderReceiver(); }
TOrderReceiver* DirReceiver() { return DirOrderReceiver(); }
TOrderReceiver* Pop3Receiver() { return POP3OrderReceiver(); }
TOrderReceiver* WebReceiver() { return WSReceiver(); }

// Results are read back from two places: registry.packages, which holds what the import was
// handed, and the program log. Both go on growing during a test, so tests with several runs note
// the size before a run and look only at what came after it. MailStoreReceive and WebReceive build
// on this fixture.
class ChannelReceive : public ReceiveRunTest
{
protected:
    // The names of the files the fake registry was handed, message by message.
    QStringList Imported() const
    {
        QStringList names;
        for (const TFakeImporterRegistry::Package& p : registry.packages)
            names << QFileInfo(p.files.value(0)).fileName();
        return names;
    }
    // The program log's lines holding the text, from the text on.
    QStringList ProgramLines(const QString& text) const
    {
        // The qualified LogText is the program's log, while LogText(receiver) elsewhere is the log
        // of one receiver. A line is cut at the first occurrence of the text, which drops what
        // stands before it, and trimmed, which would also take off a carriage return left by
        // splitting at the line feed.
        QStringList lines;
        for (const QString& line : CryptoFacadeTest::LogText().split(QLatin1Char('\n')))
            if (line.contains(text))
                lines << line.mid(line.indexOf(text)).trimmed();
        return lines;
    }
};

TEST(DepositorySender, TheAddressOrAnAdditionalOneMatchesWhateverTheCaseAndBlanks)
{
    const struct {
        const char* address;
        const char* kvb;
        const char* additional;
        bool depository;
    } cases[] = {
        {"kvb@dep.test", "kvb@dep.test", "", true},
        {"KVB@Dep.Test", "kvb@dep.test", "", true},
        {"two@dep.test", "kvb@dep.test", "one@dep.test ; two@dep.test ;three@dep.test", true},
        {"Three@dep.test", "kvb@dep.test", "one@dep.test ; two@dep.test ;three@dep.test", true},
        {"other@dep.test", "kvb@dep.test", "one@dep.test ; two@dep.test", false},
        {"", "", "", false},
        {"", "kvb@dep.test", "a@dep.test; ;", false},
        {"kvb@dep.test.ru", "kvb@dep.test", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDepositorySender(QString::fromUtf8(c.address), QString::fromUtf8(c.kvb),
                                     QString::fromUtf8(c.additional)),
                  c.depository)
            << c.address << " / " << c.additional;
}

// --- the incoming folder and a chosen file ---

TEST_F(ChannelReceive, AProcessedFileIsDeletedAndAFailedOneStays)
{
    TempDir in;
    ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), in.path());
    in.write(QStringLiteral("one.cry"), SimplePackage(QStringLiteral("one.xml")));
    in.write(QStringLiteral("two.cry"), SimplePackage(QStringLiteral("two.xml")));
    // The fake registry calls this when a package is handed to the import. The exception makes
    // two.xml fail after its package was opened without complaint, so it is a failed message and
    // not a refused package.
    registry.import = [](TOrderReceiver&, TFileList& files) {
        if (QFileInfo(files[0]).fileName() == QLatin1String("two.xml"))
            throw Exception(QStringLiteral("Импорт не удался"));
    };
    TDirOrderReceiver receiver;
    // Without this the first failure could end the run, and the test could not tell whether the
    // good file is still handled when the failing one comes first.
    receiver.SetStopOnError(false);

    receiver.ReceiveDocs();

    EXPECT_EQ(receiver.ImportDir(), in.path() + QLatin1Char('/'));
    QStringList imported = Imported();
    imported.sort();
    EXPECT_EQ(imported, (QStringList{QStringLiteral("one.xml"), QStringLiteral("two.xml")}));
    EXPECT_EQ(FilesIn(in.path()), QStringList{QStringLiteral("two.cry")});
    EXPECT_TRUE(LogText(receiver).contains(QStringLiteral("Просмотр выделенной папки для входящих документов ...")));
}

TEST_F(ChannelReceive, ARunWithARefusedPackageOrAFailedMessageEndsWithTheWarningIconAndTheirCounts)
{
    const QString badFolder = QDir::toNativeSeparators(bad.path() + QLatin1Char('/'));
    const QByteArray good = SimplePackage(QStringLiteral("one.xml"));
    // Refused packages and failed messages are counted apart. The second case has 2 refused, the
    // unsigned and the unreadable package; in the third, one of two imports throws, so 1 message
    // failed and refused stays 0. Either count above zero is enough for the warning icon.
    const struct {
        const char* name;
        QList<QPair<QString, QByteArray>> files;
        int flags;
        int refused;
        QStringList lines; // the summary's text, line by line
    } cases[] = {
        {"all taken in", {{QStringLiteral("one.cry"), good}}, MB_ICONINFORMATION, 0,
         {QStringLiteral("Обработка входящих документов завершена")}},
        {"one unsigned, one unreadable",
         {{QStringLiteral("one.cry"), good},
          {QStringLiteral("unsigned.cry"), Builder().Signed(QStringLiteral("u.xml"), "<u/>", {}).Encrypted()},
          {QStringLiteral("junk.cry"), "not a package"}},
         MB_ICONWARNING, 2,
         {QStringLiteral("Обработка входящих документов завершена с ошибками."),
          QStringLiteral("Отклонено пакетов: 2, они помещены в папку «%1».").arg(badFolder),
          QStringLiteral("Причины указаны в протоколе («Подробнее»).")}},
        {"an import failing", {{QStringLiteral("one.cry"), good}, {QStringLiteral("two.cry"), SimplePackage(QStringLiteral("two.xml"))}},
         MB_ICONWARNING, 0,
         {QStringLiteral("Обработка входящих документов завершена с ошибками."),
          QStringLiteral("Не обработано из-за ошибок сообщений: 1."),
          QStringLiteral("Причины указаны в протоколе («Подробнее»).")}},
    };
    registry.import = [](TOrderReceiver&, TFileList& files) {
        if (QFileInfo(files[0]).fileName() == QLatin1String("two.xml"))
            throw Exception(QStringLiteral("Импорт не удался"));
    };
    for (const auto& c : cases) {
        TempDir in;
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), in.path());
        for (const auto& [name, body] : c.files)
            in.write(name, body);
        actionLog.summaries.clear();
        TDirOrderReceiver receiver;
        receiver.SetStopOnError(false);

        receiver.ReceiveDocs();

        ASSERT_EQ(actionLog.summaries.size(), 1) << c.name;
        EXPECT_EQ(actionLog.summaries[0].flags, c.flags) << c.name;
        EXPECT_EQ(actionLog.summaries[0].message.split(QLatin1Char('\n')), c.lines) << c.name;
        EXPECT_EQ(receiver.RefusedPackagesCount(), c.refused) << c.name;
        // The protocol the details hold names each refusal.
        EXPECT_EQ(actionLog.summaries[0].details.count(QStringLiteral("[Ошибка]")) > 0, c.flags == MB_ICONWARNING) << c.name;
        QDir(bad.path()).removeRecursively();
    }
}

TEST_F(ChannelReceive, AFolderNotSetOrMissingWarnsAndStopsSilently)
{
    const QString missing = work.file(QStringLiteral("нет такой"));
    const struct {
        QString setting;
        QString warning;
    } cases[] = {
        {QString(), QStringLiteral("Не указана папка с входящими документами")},
        {missing, QStringLiteral("Папка с входящими документами не существует\r") + missing + QLatin1Char('/')},
    };
    for (const auto& c : cases) {
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), c.setting);
        const qsizetype warned = Texts(TMessageKind::Warning).size();
        TDirOrderReceiver receiver;
        EXPECT_THROW(receiver.ReceiveDocs(), EAbort) << c.setting;
        EXPECT_EQ(Texts(TMessageKind::Warning).mid(warned), QStringList{c.warning});
        // A run must not create the folder: a mistyped setting would then look like a folder with
        // nothing in it.
        EXPECT_FALSE(QFileInfo::exists(missing));
    }
}

TEST_F(ChannelReceive, AChosenFileIsDeletedOnlyAfterItLoaded)
{
    // The file receiver starts no crypto facade: the program has it up already.
    Facade().InitializeFull(false);
    for (const bool fails : {false, true}) {
        const QString chosen = work.write(QStringLiteral("chosen.cry"), SimplePackage(QStringLiteral("chosen.xml")));
        registry.import = [fails](TOrderReceiver&, TFileList&) {
            if (fails)
                throw Exception(QStringLiteral("Импорт не удался"));
        };
        TFileReceiver receiver(chosen);
        receiver.ReceiveDocs();
        EXPECT_EQ(QFileInfo::exists(chosen), fails) << fails;
        EXPECT_FALSE(receiver.CheckSign());
        EXPECT_TRUE(LogText(receiver).contains(QStringLiteral("Загрузка файла %1 ...").arg(chosen))) << fails;
    }
    // There are two entries although the second import threw: the fake registry notes a package
    // even when the hook fails.
    EXPECT_EQ(Imported(), (QStringList{QStringLiteral("chosen.xml"), QStringLiteral("chosen.xml")}));
}

// Each load of a chosen file works in a folder made for it, below the
// temporary folder or, when none is set, the user's runtime folder: a message
// folder another account prepared under the name the load would once have
// taken ("0") is neither used nor touched, and nothing is left afterwards.
TEST_F(ChannelReceive, EachLoadOfAChosenFileWorksInAFolderOfItsOwn)
{
    Facade().InitializeFull(false);
    const QString runtime = work.file(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const ScopedEnv xdg("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    // This file lies where a load working in "shared/0" would write its own chosen.cry, so a
    // change of its content would give such a use away.
    const QString theirs = work.write(QStringLiteral("shared/0/chosen.cry"), "theirs");
    // The first case sets TempDir and expects the prepared folder 0 to be all that is left; the
    // second sets none, so the loads go below the runtime folder, which must end up empty.
    const struct {
        QString setting;
        QString folder;
        QStringList left;
    } cases[] = {
        {work.file(QStringLiteral("shared")), work.file(QStringLiteral("shared")), {QStringLiteral("0")}},
        {QString(), runtime, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), c.setting);
        QStringList runFolders;
        // The working folder is gone after the run, so its name is noted while the import is going
        // on. The list is declared outside the hook because the hook is called once for each load.
        registry.import = [&](TOrderReceiver& receiver, TFileList& files) {
            runFolders << receiver.TempDir();
            EXPECT_TRUE(files[0].startsWith(receiver.TempDir())) << files[0].toStdString();
        };
        // Two loads with the same file name show that the folder is not derived from it. The file
        // is written again each time because a successful load deletes it.
        for (int load = 0; load < 2; ++load) {
            TFileReceiver receiver(work.write(QStringLiteral("chosen.cry"), SimplePackage(QStringLiteral("chosen.xml"))));
            receiver.ReceiveDocs();
        }
        ASSERT_EQ(runFolders.size(), 2);
        EXPECT_NE(runFolders[0], runFolders[1]);
        // The folder's name may end in a slash, and absolutePath would then give the folder
        // itself; cleanPath takes the slash off first, so the result is the parent.
        for (const QString& folder : runFolders)
            EXPECT_EQ(QFileInfo(QDir::cleanPath(folder)).absolutePath(), c.folder) << folder.toStdString();
        EXPECT_EQ(QDir(c.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), c.left);
        EXPECT_EQ(FileBytes(theirs), QByteArray("theirs"));
    }
}

// The program registers a sender and a receiver of each channel; the setting
// ExchangeMethod finds them, whatever its letter case.
TEST_F(ChannelReceive, BothRunsFindTheirChannelByTheExchangeMethod)
{
    InstallChannelSenders();
    InstallChannelReceivers();
    const struct {
        const char* method;
        TZeltTransportType type;
        std::function<TOrderSender*()> sender;
        std::function<TOrderReceiver*()> receiver;
    } cases[] = {
        {"mapi", TZeltTransportType::ttOutlook, MapiSender, MailReceiver},
        {"CommFolders", TZeltTransportType::ttDir, DirSender, DirReceiver},
        {"pop3SMTP", TZeltTransportType::ttPOP3SMTP, SmtpSender, Pop3Receiver},
        {"WEB", TZeltTransportType::ttWeb, WebSender, WebReceiver},
    };
    for (const auto& c : cases) {
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QString::fromLatin1(c.method));
        // Without these two checks a missing channel would let null equal null in the comparisons
        // below and then be dereferenced for its transport type.
        ASSERT_NE(c.sender(), nullptr) << c.method;
        ASSERT_NE(c.receiver(), nullptr) << c.method;
        EXPECT_EQ(FindSenderForExchangeMethod(), c.sender()) << c.method;
        EXPECT_EQ(FindReceiverForExchangeMethod(), c.receiver()) << c.method;
        EXPECT_EQ(c.sender()->TransportType(), c.type) << c.method;
        EXPECT_EQ(c.receiver()->TransportType(), c.type) << c.method;
    }
    // The collections belong to the whole program, so channels left in them would reach later
    // tests. The senders' types serve for the receivers too, as each channel has registered both.
    for (TZeltTransportType type : TSenderCollection::RegistrationOrder()) {
        TSenderCollection::Instance().Unregister(type);
        TReceiverCollection::Instance().Unregister(type);
    }
}

// --- the mail store ---

class MailStoreReceive : public ChannelReceive
{
protected:
    // Starts a test, or a round of it, with new mailboxes: the tests index the participant's
    // messages from 0, so newUser has to give an empty mailbox even for a name used before. The
    // address stored last is what makes a message count as the depository's.
    void Configure(const MailPeer& peer)
    {
        SetMAPILogFileName(work.file(QStringLiteral("MAPIlog.txt")));
        participant = peer.newUser(QStringLiteral("mapirecv-participant"));
        depository = peer.newUser(QStringLiteral("mapirecv-depository"));
        UsePeerProfile(peer, QStringLiteral("Приём"), participant);
        ParamStore()->SetPBNS(QStringLiteral("MAILER_KVBADDRESS"), peer.address(depository));
    }

    void TearDown() override
    {
        // The log name and the CA file are set through free functions and would outlive the
        // fixture, so they are cleared before the base class tears down its own parts.
        SetMAPILogFileName(QString());
        SetMAPITrustedCAFile(QString());
        ChannelReceive::TearDown();
    }

    // A message from the sender with the package attached (none when empty).
    QByteArray Mail(const MailPeer& peer, const QString& from, const QString& subject, const QString& attachment)
    {
        // One short name serves for both files: "a" gives the attachment a.cry holding a.xml, so
        // the imported name tells which message it came from. An empty name gives a message with
        // text alone.
        TMimeDraft draft;
        draft.FromAddress = peer.address(from);
        draft.To = QStringList{peer.address(participant)};
        draft.Subject = subject;
        draft.Body = QStringLiteral("пакет");
        if (!attachment.isEmpty())
            draft.Attachments.append({attachment + QStringLiteral(".cry"), SimplePackage(attachment + QStringLiteral(".xml"))});
        return ComposeMessage(draft);
    }

    QString participant, depository;
};

TEST_F(MailStoreReceive, TheDepositorysUnreadMessagesWithPackagesAreImportedLatestFirstAndMarkedRead)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    Configure(*peer);
    const QString stranger = peer->newUser(QStringLiteral("mapirecv-stranger"));
    // Messages are appended from the oldest to the latest, so the mailbox holds A at 0, the
    // stranger's at 1, the one without attachments at 2 and B at 3. The indexes below depend on
    // this order.
    peer->append(participant, Mail(*peer, depository, QStringLiteral("A"), QStringLiteral("a")));
    peer->append(participant, Mail(*peer, stranger, QStringLiteral("чужое"), QStringLiteral("s")));
    peer->append(participant, Mail(*peer, depository, QStringLiteral("без вложений"), QString()));
    peer->append(participant, Mail(*peer, depository, QStringLiteral("B"), QStringLiteral("b")));
    TMailOrderReceiver receiver;

    receiver.ReceiveDocs();

    EXPECT_EQ(Imported(), (QStringList{QStringLiteral("b.xml"), QStringLiteral("a.xml")}));
    const QList<MailPeer::Stored> inbox = peer->mailbox(participant);
    ASSERT_EQ(inbox.size(), 4);
    const bool seen[] = {true, false, false, true};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(inbox[i].flags.contains(QStringLiteral("\\Seen")), seen[i]) << i;
    EXPECT_TRUE(LogText(receiver).contains(QStringLiteral("Тема сообщения «B»")));

    // The next run imports nothing again and still looks at the message without attachments.
    TMailOrderReceiver again;
    again.ReceiveDocs();
    EXPECT_EQ(registry.packages.size(), 2);
    EXPECT_FALSE(peer->mailbox(participant)[2].flags.contains(QStringLiteral("\\Seen")));
}

// The message committed and not marked read (a crash between the two) is
// marked by the next run, without an error and without a second import.
TEST_F(MailStoreReceive, AMessageCommittedButNotMarkedReadIsOnlyMarkedByTheNextRun)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    // Leaves out the marking and nothing else, so after its run the import is committed while the
    // message is still unread, the state a crash between the two steps would leave.
    class TMarkLosingReceiver final : public TMailOrderReceiver
    {
    public:
        void MarkMessageProcessed(int) override {}
    };
    // The round with false matters most: there the check for packages already taken in is off, so
    // only the record kept of the message itself can stop a second import.
    for (const bool onlyOnce : {false, true}) {
        SCOPED_TRACE(onlyOnce ? "each package once" : "every arrival imported");
        Configure(*peer);
        ParamStore()->SetPBNB(QStringLiteral("PROCCES_FILES_ONLY_ONCE"), onlyOnce);
        peer->append(participant, Mail(*peer, depository, QStringLiteral("A"), QStringLiteral("a")));
        const qsizetype before = registry.packages.size();

        TMarkLosingReceiver crashed;
        crashed.ReceiveDocs();
        // These two are preconditions: if the first run had not imported, or had marked the
        // message after all, the next run would prove nothing.
        ASSERT_EQ(registry.packages.size(), before + 1);
        ASSERT_FALSE(peer->mailbox(participant)[0].flags.contains(QStringLiteral("\\Seen")));

        TMailOrderReceiver next;
        next.ReceiveDocs();
        EXPECT_EQ(registry.packages.size(), before + 1);
        EXPECT_TRUE(peer->mailbox(participant)[0].flags.contains(QStringLiteral("\\Seen")));
        EXPECT_EQ(next.Log().filter(QStringLiteral("[Ошибка]")), QStringList()) << LogText(next).toStdString();
    }
    // Each message is known by its account's mailbox, UIDVALIDITY and UID.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from imp_channel_messages where channel = 'MAPI' and "
                                    "message_key ~ '^imap://.+@.+/INBOX;UIDVALIDITY=[0-9]+/;UID=[0-9]+$'"))
                  .toInt(),
              2);
}

// --- POP3 ---

// A message imported and committed whose deletion was lost with a broken
// session is deleted by the next run, without an error and without a second
// import, whatever the duplicate check says; every TLS mode finds the mailbox.
TEST_F(ChannelReceive, APop3MessageIsDeletedOnlyWhenTheSessionEndsAndNeverImportedTwice)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    // Only implicit TLS has a port of its own. The other modes connect to the plain port, where a
    // POP3 session starts unencrypted and can be switched to TLS by a command.
    const struct {
        TUseTLS tls;
        int MailPeer::*port;
    } modes[] = {{TUseTLS::utNoTLSSupport, &MailPeer::pop3},
                 {TUseTLS::utUseImplicitTLS, &MailPeer::pop3s},
                 {TUseTLS::utUseRequireTLS, &MailPeer::pop3},
                 {TUseTLS::utUseExplicitTLS, &MailPeer::pop3}};
    for (const bool onlyOnce : {false, true}) {
        SCOPED_TRACE(onlyOnce ? "each package once" : "every arrival imported");
        const QString participant = peer->newUser(QStringLiteral("pop3recv-participant"));
        const QString depository = peer->newUser(QStringLiteral("pop3recv-depository"));
        const QString stranger = peer->newUser(QStringLiteral("pop3recv-stranger"));
        // Both messages carry their sender's user name as the subject, the package name and the
        // document name, so that what was imported and what is left can be told apart.
        for (const QString& from : {depository, stranger}) {
            TMimeDraft draft;
            draft.FromAddress = peer->address(from);
            draft.To = QStringList{peer->address(participant)};
            draft.Subject = from;
            draft.Attachments.append({from + QStringLiteral(".cry"), SimplePackage(from + QStringLiteral(".xml"))});
            peer->append(participant, ComposeMessage(draft));
        }
        ParamStore()->SetPBNB(QStringLiteral("PROCCES_FILES_ONLY_ONCE"), onlyOnce);
        ParamStore()->SetPBNS(QStringLiteral("MAILER_POP3USERNAME"), participant);
        ParamStore()->SetPBNS(QStringLiteral("MAILER_POP3PASSWORD"), ScrambleStr(peer->password));
        // The main address is set to one that sent nothing; the depository is found only through
        // the additional list, where it stands second and after a blank.
        ParamStore()->SetPBNS(QStringLiteral("MAILER_KVBADDRESS"), peer->address(QStringLiteral("nobody")));
        ParamStore()->SetPBNB(QStringLiteral("MAILER_USEADDITIONALADDRESS"), true);
        ParamStore()->SetPBNS(QStringLiteral("MAILER_ADDKVBADDR"), QStringLiteral("x@zelt.test ; ") + peer->address(depository));
        const qsizetype imported = registry.packages.size();
        const qsizetype listed = ProgramLines(QStringLiteral("POP3.ReceiveHeaders, 2 messages")).size();
        for (const auto& m : modes) {
            ParamStore()->SetPBNS(QStringLiteral("MAILER_POP3HOST"), peer->server((*peer).*m.port));
            ParamStore()->SetPBNI(QStringLiteral("MAILER_POP3TLS"), int(m.tls));
            TPOP3OrderReceiver receiver;
            receiver.POP3().SetCAFile(peer->ca);
            // The first run's session is cut after the commit, before QUIT: its deletion is lost.
            if (&m == &modes[0])
                registry.import = [&](TOrderReceiver&, TFileList&) { peer->kick(participant); };
            else
                registry.import = nullptr;
            receiver.SetStopOnError(false);
            // The first run can fail on its cut session. What it threw does not matter here: the
            // mailbox, the registry and the logs are checked afterwards, and the other three modes
            // still have to run.
            try {
                receiver.ReceiveDocs();
            } catch (const std::exception&) {
            }
            EXPECT_EQ(receiver.TLS(), m.tls);
            // The second run meets the message whose import was committed but whose deletion never
            // took effect, since a POP3 server removes messages only after QUIT. The run must
            // recognise it, skip the import and delete it without calling that an error.
            if (&m == &modes[1]) {
                EXPECT_EQ(receiver.Log().filter(QStringLiteral("[Ошибка]")), QStringList());
                EXPECT_TRUE(LogText(receiver).contains(QStringLiteral("Сообщение уже было загружено ранее")));
            }
        }
        EXPECT_EQ(registry.packages.size(), imported + 1);
        EXPECT_EQ(Imported().mid(imported), QStringList{depository + QStringLiteral(".xml")});
        // The second run deleted it; the later ones found the stranger's alone.
        EXPECT_EQ(ProgramLines(QStringLiteral("POP3.ReceiveHeaders, 2 messages")).size() - listed, 2);
        const QList<MailPeer::Stored> left = peer->mailbox(participant);
        ASSERT_EQ(left.size(), 1);
        EXPECT_TRUE(left[0].message.contains("Subject: " + stranger.toUtf8()));
    }
}

TEST_F(ChannelReceive, ThePop3AndFolderSettingsAreSavedPersistentThePasswordScrambled)
{
    TPOP3OrderReceiver pop3;
    pop3.SetHost(QStringLiteral("pop.example.invalid:995"));
    pop3.SetUserName(QStringLiteral("mc0001"));
    pop3.SetPassword(QStringLiteral("пароль"));
    pop3.SetTLS(TUseTLS::utUseImplicitTLS);
    pop3.PermanentSaveParams();
    TDirOrderReceiver dir;
    dir.SetImportDir(QStringLiteral("/var/exchange/in"));
    dir.PermanentSaveParams();
    // The values are read back as stored text: the TLS mode is its enumeration number, 1 for
    // implicit TLS, the folder has gained a trailing slash, and the password is expected as
    // ScrambleStr returns it.
    const struct {
        const char* name;
        QString value;
    } cases[] = {{"MAILER_POP3HOST", QStringLiteral("pop.example.invalid:995")},
                 {"MAILER_POP3USERNAME", QStringLiteral("mc0001")},
                 {"MAILER_POP3PASSWORD", ScrambleStr(QStringLiteral("пароль"))},
                 {"MAILER_POP3TLS", QStringLiteral("1")},
                 {"COMMFOLDERS_IMPORTDIR", QStringLiteral("/var/exchange/in/")}};
    for (const auto& c : cases) {
        EXPECT_EQ(ParamStore()->GetPBNS(QString::fromLatin1(c.name)), c.value) << c.name;
        EXPECT_TRUE(ParamStore()->IsPersistent(QString::fromLatin1(c.name))) << c.name;
    }
    // Were ScrambleStr to return its input unchanged, the password's row above would pass with the
    // plain text stored; this rules it out.
    EXPECT_NE(ScrambleStr(QStringLiteral("пароль")), QStringLiteral("пароль"));
}

TEST_F(ChannelReceive, ThePop3ConnectionCheckUsesThePropertiesAsTheyAre)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    const QString user = peer->newUser(QStringLiteral("pop3check"));
    TPOP3OrderReceiver receiver;
    receiver.POP3().SetCAFile(peer->ca);
    // The host, mode, name and password are set on the object and not saved, so the check cannot
    // be reading them from the settings.
    receiver.SetHost(peer->server(peer->pop3s));
    receiver.SetTLS(TUseTLS::utUseImplicitTLS);
    receiver.SetUserName(user);
    receiver.SetPassword(peer->password);
    EXPECT_TRUE(receiver.CheckConnection());
    receiver.SetPassword(QStringLiteral("не тот"));
    EXPECT_THROW(receiver.CheckConnection(), EMailSessionError);
}

// --- the web service ---

class WebReceive : public WithSoapSession<ChannelReceive>
{
protected:
    void SetUp() override
    {
        // The base makes the session that the calls below need. An early return there on a skip or
        // a fatal failure leaves only the base's function, so this one has to look again before it
        // uses the peer.
        WithSoapSession<ChannelReceive>::SetUp();
        if (!peer || IsSkipped() || HasFatalFailure())
            return;
        package = SimplePackage(QStringLiteral("web.xml"));
        // Sets the answers of the session: an empty list wherever Serve has set none for the day
        // and position asked, and the same package bytes for each download, whatever the package
        // id.
        peer->control(session, {{QStringLiteral("data"), "<packages/>"}, {QStringLiteral("package"), package}});
    }

    // A list of packages as the service writes it: sequence ids and hashes given, the package's size.
    QByteArray List(const QList<QPair<int, QString>>& items) const
    {
        // One arg call fills all three places of %1, so sequence 7 gives package id P7 and file
        // name pkg7.cry. The size is the real package's, as the download returns those bytes; the
        // hash is made up by the test and need not be the package's own.
        QByteArray xml = "<packages>";
        for (const auto& [sequence, hash] : items)
            xml += QStringLiteral("<package><sequence_id>%1</sequence_id><package_id>P%1</package_id>"
                                  "<name>pkg%1.cry</name><size>%2</size><hash>%3</hash></package>")
                       .arg(sequence)
                       .arg(package.size())
                       .arg(hash)
                       .toUtf8();
        return xml + "</packages>";
    }
    void Serve(const QDate& day, const QString& from, const QByteArray& list)
    {
        // The key joins the day and the last sequence id of the request: "list:12.12.2026:7"
        // answers a request for that day after package 7. Other requests still get the empty list.
        peer->control(session, {{QStringLiteral("list:%1:%2").arg(day.toString(QStringLiteral("dd.MM.yyyy")), from), list}});
    }
    // The lists asked for: "date from".
    QStringList Requests() const
    {
        // Picks the arguments of GetPackageListExt out of the peer's record, in the record's
        // order; a request for 12.12.2026 from the beginning reads "12.12.2026 0". Lines of other
        // calls do not match and are left out.
        QStringList asked;
        static const QRegularExpression args(QStringLiteral("^args GetPackageListExt .*Date=([^|]*)\\|LastSequenceId=([^|]*)"));
        for (const QString& line : peer->record(session))
            if (const QRegularExpressionMatch m = args.match(line); m.hasMatch())
                asked << m.captured(1) + QLatin1Char(' ') + m.captured(2);
        return asked;
    }
    static QString Day(int daysBack)
    {
        return QDate::currentDate().addDays(-daysBack).toString(QStringLiteral("dd.MM.yyyy"));
    }
    void SuccessfulImportAt(const QDateTime& when)
    {
        ExecParamSQL(QStringLiteral("insert into imports (user_id, import_date, success) values (1, :P0, 'Y')"), {when});
    }
    void Processed(const QString& hash)
    {
        ExecParamSQL(QStringLiteral("insert into imp_package_hashes (hash, hash_kind) values (:P0, 'R')"), {hash});
    }

    QByteArray package;
};

TEST(WebStartDay, IsTheLastSuccessfulImportsDayNotBeforeFourteenDaysBack)
{
    // The present is passed in, so the days are fixed. Fourteen days before 12 December is 28
    // November: an import on 22 November, 20 days back, is cut to that day, while one on 28
    // November itself is just within the limit. With no import at all the listing starts today.
    const QDateTime now(QDate(2026, 12, 12), QTime(10, 0));
    const struct {
        QDateTime lastImport;
        QDate start;
    } cases[] = {
        {QDateTime(), QDate(2026, 12, 12)},
        {QDateTime(QDate(2026, 12, 12), QTime(8, 0)), QDate(2026, 12, 12)},
        {QDateTime(QDate(2026, 12, 11), QTime(23, 50)), QDate(2026, 12, 11)},
        {QDateTime(QDate(2026, 11, 22), QTime(12, 0)), QDate(2026, 11, 28)},
        {QDateTime(QDate(2026, 11, 28), QTime(9, 0)), QDate(2026, 11, 28)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TWSReceiver::StartDay(c.lastImport, now), c.start) << c.lastImport.toString().toStdString();
}

TEST_F(WebReceive, EarlierDaysAreListedFromTheirBeginning)
{
    const struct {
        int daysBack;
        int days; // listed, today included
    } cases[] = {{1, 2}, {20, 15}};
    for (const auto& c : cases) {
        Exec(QStringLiteral("delete from imports"));
        // The import was ten minutes before midnight, yet its day is listed from sequence 0: a
        // package that arrived in those last minutes would otherwise be missed.
        SuccessfulImportAt(QDateTime(QDate::currentDate().addDays(-c.daysBack), QTime(23, 50)));
        const qsizetype before = Requests().size();
        TWSReceiver receiver;
        receiver.ReceiveDocs();
        QStringList expected;
        for (int back = std::min(c.daysBack, 14); back >= 0; --back)
            expected << Day(back) + QStringLiteral(" 0");
        EXPECT_EQ(Requests().mid(before), expected) << c.daysBack;
        EXPECT_EQ(expected.size(), c.days);
    }
}

TEST_F(WebReceive, PackagesComeDownAndTodaysListGoesOnAfterTheLastOne)
{
    Serve(QDate::currentDate(), QStringLiteral("0"), List({{7, QStringLiteral("H7")}}));
    TWSReceiver receiver;

    receiver.ReceiveDocs();

    EXPECT_EQ(Imported(), QStringList{QStringLiteral("web.xml")});
    EXPECT_EQ(receiver.LastSequenceId(), QStringLiteral("7"));
    EXPECT_EQ(peer->record(session).filter(QStringLiteral("GetPackage P7")).size(), 1);

    // Imported earlier today: only today, after the last package.
    receiver.ReceiveDocs();
    // The second run uses the same object, which keeps 7 as its position. Its request after 7 gets
    // the empty list, so the package count stays at 1.
    EXPECT_EQ(Requests(), (QStringList{Day(0) + QStringLiteral(" 0"), Day(0) + QStringLiteral(" 7")}));
    EXPECT_EQ(registry.packages.size(), 1);
}

// A package whose message failed holds today's list where it was, so the
// next run of the same program lists it again.
// A program started again lists today's packages from the beginning: one
// committed whose listed hash is not the journal's is known by its package id
// and only marked.
TEST_F(WebReceive, APackageListedAgainAfterItsCommitIsOnlyMarked)
{
    Serve(QDate::currentDate(), QStringLiteral("0"), List({{7, QStringLiteral("H7")}}));
    TWSReceiver first;
    first.ReceiveDocs();
    ASSERT_EQ(registry.packages.size(), 1);

    // A new receiver acts as the restarted program: the position 7 lived in the first object, so
    // the list is asked from 0 and P7 comes up again.
    TWSReceiver restarted;
    restarted.ReceiveDocs();

    EXPECT_EQ(registry.packages.size(), 1);
    EXPECT_EQ(peer->record(session).filter(QStringLiteral("GetPackage P7")).size(), 1);
    // A package that is only marked moves the position on like an imported one; otherwise each
    // further run of this receiver would go through it again.
    EXPECT_EQ(restarted.LastSequenceId(), QStringLiteral("7"));
    EXPECT_EQ(restarted.Log().filter(QStringLiteral("[Ошибка]")), QStringList());
    EXPECT_EQ(Column(QStringLiteral("select channel || ' ' || message_key from imp_channel_messages")),
              QStringLiteral("web P7"));
}

TEST_F(WebReceive, AFailedPackageIsListedAgainByTheNextRun)
{
    Serve(QDate::currentDate(), QStringLiteral("0"), List({{1, QStringLiteral("H1")}, {2, QStringLiteral("H2")}}));
    int calls = 0;
    registry.import = [&](TOrderReceiver&, TFileList&) {
        if (++calls == 1)
            throw Exception(QStringLiteral("Импорт не удался"));
    };
    TWSReceiver receiver;
    receiver.SetStopOnError(false);

    receiver.ReceiveDocs();
    // The position stays before the failed package 1, although the run may go on to package 2:
    // moving it to 2 would leave package 1 out of the lists asked for later.
    EXPECT_EQ(receiver.LastSequenceId(), QStringLiteral("0"));

    receiver.ReceiveDocs();
    EXPECT_EQ(Requests(), (QStringList{Day(0) + QStringLiteral(" 0"), Day(0) + QStringLiteral(" 0")}));
    EXPECT_EQ(receiver.LastSequenceId(), QStringLiteral("2"));
    EXPECT_EQ(ProgramLines(QStringLiteral("pkg1.cry will receive")).size(), 2);
}

TEST_F(WebReceive, AFullPageAsksForTheNextAfterItsLastPackage)
{
    // The entries of the full page share a hash that counts as received, so the thousand packages
    // need no download.
    Processed(QStringLiteral("SEEN"));
    QList<QPair<int, QString>> page;
    for (int i = 1; i <= TWSReceiver::kPageSize; ++i)
        page.append({i, QStringLiteral("SEEN")});
    Serve(QDate::currentDate(), QStringLiteral("0"), List(page));
    // The first page ends at sequence 1000, so the next request asks after 1000 and gets one
    // package. That page is not full, and the run asks no further.
    Serve(QDate::currentDate(), QString::number(TWSReceiver::kPageSize), List({{1001, QStringLiteral("NEW")}}));
    TWSReceiver receiver;

    receiver.ReceiveDocs();

    EXPECT_EQ(Requests(), (QStringList{Day(0) + QStringLiteral(" 0"), Day(0) + QStringLiteral(" 1000")}));
    EXPECT_EQ(registry.packages.size(), 1);
    EXPECT_EQ(ProgramLines(QStringLiteral("already received")).size(), TWSReceiver::kPageSize);
}

// A missed package is fetched by its hash from its day's list and its row
// goes once it came (or came before); a row whose package is not listed stays.
TEST_F(WebReceive, MissedPackagesAreFetchedAndOnlyTheirRowsGo)
{
    const QDate day = QDate::currentDate().addDays(-3);
    Processed(QStringLiteral("OLD"));
    // The stored hashes are partly in lower case and the listed ones in upper case: m1 has to
    // match M1, and old has to match OLD.
    for (const char* hash : {"m1", "old", "LOST"})
        ExecParamSQL(QStringLiteral("insert into ed_missed_package (package_date, package_hash) values (:P0, :P1)"),
                     {QDateTime(day, QTime(12, 0)), QString::fromLatin1(hash)});
    // Of the three listed, 3 was not missed and is left alone, 4 is fetched, and 5 was received
    // before, so its row goes without a download. LOST is not in the list and its row stays for a
    // later run.
    Serve(day, QStringLiteral("0"),
          List({{3, QStringLiteral("other")}, {4, QStringLiteral("M1")}, {5, QStringLiteral("OLD")}}));
    TWSReceiver receiver;

    receiver.ReceiveDocs();

    EXPECT_EQ(registry.packages.size(), 1);
    EXPECT_EQ(peer->record(session).filter(QStringLiteral("GetPackage P4")).size(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(package_hash, ',') from ed_missed_package")).toString(),
              QStringLiteral("LOST"));
    EXPECT_EQ(Requests().value(0), day.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" 0"));
    // Sequence 4 belongs to another day's list and must not become the position in today's, or
    // packages 1 to 4 of today would be passed over.
    EXPECT_EQ(receiver.LastSequenceId(), QStringLiteral("0"));
}

// A package element that cannot be read fails the opening, naming the package and what is wrong.
TEST_F(WebReceive, AnUnreadablePackageElementFailsTheOpeningNamingIt)
{
    // Each case leaves out or spoils one element. Without a name the error calls the package by
    // number instead; the size 1e3 would be 1000 to a parser of floating-point numbers but is not
    // the text of an integer.
    const struct {
        const char* children;
        const char* error;
    } cases[] = {
        {"<sequence_id>1</sequence_id><package_id>P1</package_id><name>a.cry</name><size>10</size>",
         "у пакета a.cry нет элемента \"hash\""},
        {"<package_id>P1</package_id><name>a.cry</name><size>10</size><hash>h</hash>",
         "у пакета a.cry нет элемента \"sequence_id\""},
        {"<sequence_id>1</sequence_id><package_id>P1</package_id><size>10</size><hash>h</hash>",
         "у пакета №1 нет элемента \"name\""},
        {"<sequence_id>1</sequence_id><package_id>P1</package_id><name>a.cry</name><size>1e3</size><hash>h</hash>",
         "у пакета a.cry размер \"1e3\" не целое число"},
    };
    for (const auto& c : cases) {
        Serve(QDate::currentDate(), QStringLiteral("0"),
              QByteArray("<packages><package>") + c.children + "</package></packages>");
        TWSReceiver receiver;
        const QString error = ErrorOf([&] { receiver.ReceiveDocs(); });
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error;
    }
    EXPECT_TRUE(registry.packages.isEmpty());
}

TEST_F(WebReceive, TheApplicationVersionIsAskedAtMostEveryTwoMinutes)
{
    peer->control(session, {{QStringLiteral("data"), "<packages/>"}});
    TWSReceiver receiver;
    receiver.ReceiveDocs();
    receiver.ReceiveDocs();
    EXPECT_EQ(peer->record(session).filter(QRegularExpression(QStringLiteral("^call GetApplicationVersion"))).size(), 1);
    // The peer's general answer serves the version request too, which is why RemoteAppVersion is
    // expected to hold an empty package list.
    EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("RemoteAppVersion")), QStringLiteral("<packages/>"));
    EXPECT_FALSE(ParamStore()->IsPersistent(QStringLiteral("WS_LAST_APP_VERSION_REQUEST_DATETIME")));

    // Asked longer ago than two minutes: asked again.
    ParamStore()->SetPBNDT(QStringLiteral("WS_LAST_APP_VERSION_REQUEST_DATETIME"),
                           QDateTime::currentDateTime().addSecs(-121));
    receiver.ReceiveDocs();
    EXPECT_EQ(peer->record(session).filter(QRegularExpression(QStringLiteral("^call GetApplicationVersion"))).size(), 2);
}

TEST_F(WebReceive, AnHttpFailureIsTriedThreeTimesAFaultOnceAndTheVersionCheckNeverFails)
{
    for (const TServiceFailure& c : kServiceFailures) {
        // Clears the time of the last request; otherwise the two-minute limit would keep the later
        // rounds from asking for the version.
        ParamStore()->SetPBNS(QStringLiteral("WS_LAST_APP_VERSION_REQUEST_DATETIME"), QString());
        FailService(c, "GetPackageListExt");
        const qsizetype tried = ProgramLines(QStringLiteral("Попытка получения по web-каналу")).size();
        const qsizetype versionErrors = ProgramLines(QStringLiteral("Ошибка при получении версии приложения")).size();
        TWSReceiver receiver;

        EXPECT_ANY_THROW(receiver.ReceiveDocs()) << c.name;

        EXPECT_EQ(ProgramLines(QStringLiteral("Попытка получения по web-каналу")).size() - tried, c.attempts) << c.name;
        // Each attempt asks for the version again, so an unreachable service logs one version
        // error per attempt. In the other failures only the listing fails and the version errors
        // stay at 0.
        EXPECT_EQ(ProgramLines(QStringLiteral("Ошибка при получении версии приложения")).size() - versionErrors,
                  c.unreachable ? c.attempts : 0)
            << c.name;
    }
    EXPECT_FALSE(ParamStore()->GetPBNS(QStringLiteral("RemoteAppVersion")).isEmpty());
}

} // namespace
