// The crash driver: the real receive and send runs of a workstation, and its
// automatic import's turns, each in a child process on a durable cluster,
// killed at random moments and at the named crash points, run twice at once,
// and cut off from a server that stops and starts; afterwards every package
// is imported exactly once, every order is in exactly one package the
// depository takes and every OUTBOX sub-folder is one document in one mail.
//
// ZELT_CRASH_REPEAT sets the rounds of each kind of kill (2 by default); each
// round brings a new batch of packages or orders.

#include "CrashTestSupport.h"

#include "../exchange/ChannelTestSupport.h"
#include "../exchange/ReceiveTestSupport.h"

#include "core/data/DBLib.h"
#include "core/data/ZeltTrans.h"
#include "core/settings/ParamStores.h"
#include "exchange/mail/MAPILog.h"
#include "exchange/mail/MapiX.h"
#include "exchange/mail/MimeMessage.h"
#include "exchange/receivers/DirOrderReceiver.h"
#include "exchange/receivers/MailOrderReceiver.h"
#include "exchange/autoie/AutoIEEngine.h"
#include "exchange/autoie/AutoImport.h"
#include "exchange/senders/DirOrderSender.h"
#include "import/DocumentImporters.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QThread>

#include <iostream>
#include <latch>
#include <thread>

namespace {

const int kBatch = 5;
const char kCommitted[] = "receive.message-committed";
const char kInWork[] = "receive.package-in-work";
const char kSetAside[] = "прием был прерван аварийно во время его обработки";
const char kHandedOver[] = "send.handed-over";
const char kSendCommitted[] = "send.committed";
const char kAlreadyProcessed[] = "уже был ранее обработан";
// The moments of an automatic import's item from its document's making to its
// end, the send run's own among them.
const char* const kImportItemPoints[] = {"autoimport.before-commit", "autoimport.committed", kHandedOver,
                                         kSendCommitted, "autoimport.sent", "autoimport.copied-to-sent"};

void WriteBytes(const QString& path, const QByteArray& body)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(body);
}

int Repeats()
{
    const int n = qEnvironmentVariableIntValue("ZELT_CRASH_REPEAT");
    return n > 0 ? n : 2;
}

int Random(int below)
{
    return below <= 1 ? 0 : int(QRandomGenerator::global()->bounded(below));
}

// What a case saw, printed when it ends.
struct TTally {
    int packages = 0;    // packages (or orders) the case made
    int children = 0;    // child runs started
    int killsAsked = 0;  // kills the case meant to make
    int killed = 0;      // children that died by SIGKILL
    int endedFirst = 0;  // random kills that came after the run had ended
    int failed = 0;      // children that ended otherwise than finished or killed
    int once = 0;        // packages imported (orders taken) exactly once
    int twice = 0;       // extra imports (extra copies of orders taken)
    int missing = 0;     // packages never imported (orders never taken)
    int setAside = 0;    // packages a process died on, set aside into the bad files
    int copies = 0;      // files beyond the first one of each package in the import folder
    int alreadyProcessed = 0; // "[Ошибка] ... уже был ранее обработан" lines
    int refusals = 0;    // runs refused by a run lock
    int errors = 0;      // runs that ended with an error
    qint64 startMs = 0;  // the children's start-up, summed
    qint64 runMs = 0;    // their runs, summed
    QStringList notes;

    // One package imported (or order taken) that many times.
    void Count(int times)
    {
        if (times == 1)
            ++once;
        else if (times == 0)
            ++missing;
        else
            twice += times - 1;
    }
    void AddCounts(const TTally& counted)
    {
        once += counted.once;
        twice += counted.twice;
        missing += counted.missing;
    }

    QString Text() const
    {
        QString text = QStringLiteral("packages and orders %1, child runs %2, kills %3 of %4 asked (%5 came after the run ended), "
                                      "failed children %6; once %7, extra %8, missing %9, '-1' copies %10, "
                                      "already-processed errors %11, refusals %12, run errors %13, set aside %14")
                           .arg(packages).arg(children).arg(killed).arg(killsAsked).arg(endedFirst).arg(failed)
                           .arg(once).arg(twice).arg(missing).arg(copies).arg(alreadyProcessed).arg(refusals)
                           .arg(errors).arg(setAside);
        if (children > 0)
            text += QStringLiteral("; a child starts in %1 ms and runs %2 ms on average")
                        .arg(startMs / children)
                        .arg(runMs / children);
        for (const QString& note : notes)
            text += QStringLiteral("\n    ") + note;
        return text;
    }
};

// A registry that stops the server before the importer of the chosen package
// runs, then hands the package to the real importers.
class TStoppingRegistry final : public IImporterRegistry
{
public:
    explicit TStoppingRegistry(IImporterRegistry& real) : m_real(real) {}
    std::unique_ptr<IPackageImporter> GetImporter(TFileList& files) override
    {
        if (++m_packages == stopAt)
            TDurableCluster::Instance().Stop();
        return m_real.GetImporter(files);
    }
    std::unique_ptr<IPackageImporter> ImporterByClassName(const QString& className) override
    {
        return m_real.ImporterByClassName(className);
    }
    std::vector<TImportPostProcessor> PostProcessors() override { return m_real.PostProcessors(); }
    int stopAt = 0;

private:
    IImporterRegistry& m_real;
    int m_packages = 0;
};

// The exchange folder's sender that stops the server before it hands over.
class TStoppingDirSender final : public TDirOrderSender
{
public:
    void Sending(const QStringList& files) override
    {
        if (stop) {
            stop = false;
            TDurableCluster::Instance().Stop();
        }
        TDirOrderSender::Sending(files);
    }
    bool stop = false;
};

class CrashDriver;

struct TCrashCase {
    const char* name;
    void (*run)(CrashDriver&);
};

void PrintTo(const TCrashCase& c, std::ostream* os)
{
    *os << c.name;
}

class CrashDriver : public ReceiveRunTest, public ::testing::WithParamInterface<TCrashCase>
{
public:
    void ReceiveKilled(bool mail);
    void TwoProcessesAtOnce();
    void TwoThreadsAtOnce();
    void AnotherWorkstationAfterKills();
    void SendKilled();
    void ServerRestartedInTheRun();
    void AutoImportOverSmtpKilled();

protected:
    void SetUp() override
    {
        if (TestServer::fromEnvironment()) {
            try {
                TDurableCluster::Instance().UseForTests();
            } catch (const std::exception& e) {
                FAIL() << "the durable cluster does not start: " << e.what();
            }
        }
        ReceiveRunTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const QString& folder : {CrashFolders::In(station.path()), CrashFolders::Out(station.path()),
                                      CrashFolders::Bad(station.path()), CrashFolders::Unknown(station.path()),
                                      CrashFolders::Outbox(station.path()), Taken()})
            QDir().mkpath(folder);
        std::cout << "[ crash    ] cluster " << TDurableCluster::Instance().Durability().toStdString() << std::endl;
    }

    void TearDown() override
    {
        if (!IsSkipped())
            std::cout << "[ crash    ] " << GetParam().name << ": " << tally.Text().toStdString() << std::endl;
        if (peer) {
            SetMAPILogFileName(QString());
            SetMAPITrustedCAFile(QString());
        }
        ReceiveRunTest::TearDown();
    }

    QString Taken() const { return station.file(QStringLiteral("taken")); }

    // The environment of a child of this case's workstation.
    QMap<QString, QString> ChildEnvironment(const QString& computer = QStringLiteral("PC-ONE"))
    {
        const TestServer server = TDurableCluster::Instance().server();
        QMap<QString, QString> environment{
            {QLatin1String(CrashChildEnv::Host), server.host},
            {QLatin1String(CrashChildEnv::Port), QString::number(server.port)},
            {QLatin1String(CrashChildEnv::User), server.user},
            {QLatin1String(CrashChildEnv::Database), database().name()},
            {QLatin1String(CrashChildEnv::Config), qEnvironmentVariable("XDG_CONFIG_HOME")},
            {QLatin1String(CrashChildEnv::UserId), QString::number(userId)},
            {QLatin1String(CrashChildEnv::Computer), computer},
        };
        if (!mailAccount.isEmpty()) {
            environment.insert(QLatin1String(CrashChildEnv::MailAccount), mailAccount);
            environment.insert(QLatin1String(CrashChildEnv::MailDepository), mailDepository);
            environment.insert(QLatin1String(CrashChildEnv::MailCa), mailCa);
        }
        if (!smtpUser.isEmpty()) {
            environment.insert(QLatin1String(CrashChildEnv::SmtpUser), smtpUser);
            environment.insert(QLatin1String(CrashChildEnv::MailDepository), mailDepository);
        }
        return environment;
    }

    // A child of the role, started; with a crash point it stops there after skip passes.
    std::unique_ptr<TChildRun> Child(const QString& role, const QString& point = QString(), int skip = 0,
                                     const QString& computer = QStringLiteral("PC-ONE"))
    {
        QMap<QString, QString> environment = ChildEnvironment(computer);
        if (!point.isEmpty()) {
            environment.insert(QStringLiteral("ZELT_CRASH_POINT"), point);
            environment.insert(QStringLiteral("ZELT_CRASH_SKIP"), QString::number(skip));
        }
        auto child = std::make_unique<TChildRun>(station.path(), role, environment);
        child->Start();
        ++tally.children;
        return child;
    }

    // Waits for the child's end and counts what its report says.
    TChildRun::TEnd Finish(TChildRun& child)
    {
        const TChildRun::TEnd end = child.Wait();
        tally.startMs += child.StartMs();
        tally.runMs += child.RunMs();
        if (end == TChildRun::TEnd::Killed)
            ++tally.killed;
        if (end == TChildRun::TEnd::Failed) {
            ++tally.failed;
            tally.notes << QStringLiteral("a child failed: ") + OneLine(child.Output()).right(600);
        }
        for (const QString& line : child.Report(QStringLiteral("log")))
            if (line.contains(QLatin1String("[Ошибка]")) && line.contains(QString::fromUtf8(kAlreadyProcessed)))
                ++tally.alreadyProcessed;
        tally.refusals += int(child.Report(QStringLiteral("refused")).size());
        for (const QString& line : child.Report(QStringLiteral("log")))
            if (line.contains(QString::fromUtf8(kSetAside)))
                ++setAsideLines;
        for (const QString& error : child.Report(QStringLiteral("error"))) {
            ++tally.errors;
            tally.notes << QStringLiteral("run error: ") + error.left(300);
        }
        return end;
    }

    // A child run to its end without a kill; it must finish.
    void CleanRun(const QString& role, const QString& computer = QStringLiteral("PC-ONE"))
    {
        std::unique_ptr<TChildRun> child = Child(role, QString(), 0, computer);
        const TChildRun::TEnd end = Finish(*child);
        EXPECT_EQ(end, TChildRun::TEnd::Finished) << child->Output().toStdString();
    }

    // A child killed at the crash point after skip passes.
    void KilledAtPoint(const QString& role, const char* point, int skip)
    {
        ++tally.killsAsked;
        std::unique_ptr<TChildRun> child = Child(role, QLatin1String(point), skip);
        if (Finish(*child) == TChildRun::TEnd::Finished)
            tally.notes << QStringLiteral("the run ended without reaching \"%1\" (pass %2)").arg(QLatin1String(point)).arg(skip + 1);
    }

    // A child killed at a random moment of its run.
    void KilledAtRandom(const QString& role)
    {
        ++tally.killsAsked;
        std::unique_ptr<TChildRun> child = Child(role);
        if (child->WaitReady()) {
            QThread::msleep(unsigned(Random(randomWindowMs)));
            child->Kill();
        }
        if (Finish(*child) == TChildRun::TEnd::Finished) {
            ++tally.endedFirst;
            // The whole run took less: the next kills come within it.
            randomWindowMs = std::max(100, int(child->RunMs()));
        }
    }

    // --- packages ---

    // A new package: its arrival name "pN.cry" holds "pN.dat" signed by the
    // depository, a file no importer knows (a "p" XML file is a consent report).
    QPair<QString, QByteArray> NewPackage()
    {
        const QString name = QStringLiteral("p%1").arg(++packageSerial);
        packageNames << name;
        ++tally.packages;
        return {name + QStringLiteral(".cry"),
                Builder().Signed(name + QStringLiteral(".dat"), QStringLiteral("<doc n=\"%1\"/>").arg(name).toUtf8()).Encrypted()};
    }

    void AddFolderPackages(int count)
    {
        for (int i = 0; i < count; ++i) {
            const auto [name, body] = NewPackage();
            QFile file(CrashFolders::In(station.path()) + QLatin1Char('/') + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(body);
        }
    }

    void AddMailPackages(int count)
    {
        for (int i = 0; i < count; ++i) {
            const auto [name, body] = NewPackage();
            TMimeDraft draft;
            draft.FromAddress = mailDepository;
            draft.To = QStringList{peer->address(participant)};
            draft.Subject = name;
            draft.Body = QStringLiteral("пакет");
            draft.Attachments.append({name, body});
            peer->append(participant, ComposeMessage(draft));
        }
    }

    void AddPackages(int count)
    {
        if (peer)
            AddMailPackages(count);
        else
            AddFolderPackages(count);
    }

    // The first column and the count of each row of the query, by the column.
    QMap<QString, int> Counts(const QString& sql)
    {
        QMap<QString, int> counts;
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next())
            counts[q.value(0).toString()] = q.value(1).toInt();
        return counts;
    }

    // Every package imported exactly once: one journaled package and one
    // document each, the import folder holding each package's files once;
    // only a package a process died working on is set aside instead, once,
    // into the bad files with its system message, and not imported.
    void CountImports()
    {
        const QStringList bad = FilesIn(CrashFolders::Bad(station.path()));
        QStringList setAside;
        const QMap<QString, int> documents =
            Counts(QStringLiteral("select f.file_name, count(*) from doc_file df join files f on f.file_id = df.file_id "
                                  "where df.relation_type = 'FILES' group by f.file_name"));
        const QMap<QString, int> journaled =
            Counts(QStringLiteral("select f.file_name, count(*) from imp_packages p join files f on f.file_id = p.file_id "
                                  "group by f.file_name"));
        QStringList expected;
        TTally counted;
        for (const QString& name : std::as_const(packageNames)) {
            const int imported = documents.value(name + QStringLiteral(".dat"));
            const int entries = journaled.value(name + QStringLiteral(".cry"));
            if (bad.contains(name + QStringLiteral(".cry"))) {
                setAside << name + QStringLiteral(".cry");
                ++tally.setAside;
                if (imported != 0 || entries != 1)
                    tally.notes << QStringLiteral("%1 set aside: %2 documents, %3 journaled packages").arg(name).arg(imported).arg(entries);
                EXPECT_EQ(imported, 0) << name.toStdString() << " was set aside and imported";
                continue;
            }
            counted.Count(imported);
            if (entries != imported)
                tally.notes << QStringLiteral("%1: %2 documents, %3 journaled packages").arg(name).arg(imported).arg(entries);
            expected << name + QStringLiteral(".dat") << name + QStringLiteral(".SGN");
        }
        const QStringList inFolder = FilesIn(CrashFolders::Unknown(station.path()));
        for (const QString& file : inFolder)
            if (!expected.contains(file)) {
                ++tally.copies;
                tally.notes << QStringLiteral("in the import folder: ") + file;
            }
        tally.AddCounts(counted);
        EXPECT_EQ(counted.once + int(setAside.size()), int(packageNames.size()));
        EXPECT_EQ(counted.twice, 0);
        EXPECT_EQ(counted.missing, 0);
        EXPECT_EQ(tally.copies, 0);
        EXPECT_EQ(tally.alreadyProcessed, 0);
        setAside.sort();
        EXPECT_EQ(bad, setAside);
        EXPECT_EQ(setAsideLines, int(setAside.size())) << "log lines naming a package set aside";
        if (peer) {
            int unread = 0;
            for (const MailPeer::Stored& stored : peer->mailbox(participant))
                unread += stored.flags.contains(QStringLiteral("\\Seen")) ? 0 : 1;
            EXPECT_EQ(unread, 0) << "messages left unread";
        } else {
            EXPECT_EQ(FilesIn(CrashFolders::In(station.path())), QStringList()) << "packages left in the exchange folder";
        }
    }

    // --- orders ---

    // New orders ready to send.
    void NewOrders(int count)
    {
        for (int i = 0; i < count; ++i)
            orders << MakeOrder(QStringLiteral("SEND"), 57, QStringLiteral("o%1.xml").arg(++orderSerial));
        tally.packages += count;
    }

    // The depository takes the packages it reads from the exchange folder
    // (".CRY" files; a name being written starts with a dot or a tilde or
    // ends otherwise).
    void TakePackages()
    {
        const QString out = CrashFolders::Out(station.path());
        for (const QString& name : FilesIn(out)) {
            if (QFileInfo(name).suffix().compare(QLatin1String("CRY"), Qt::CaseInsensitive) != 0 ||
                name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('~')))
                continue;
            const QString target = Taken() + QStringLiteral("/%1-").arg(++takenSerial, 3, 10, QLatin1Char('0')) + name;
            ASSERT_TRUE(QFile::rename(out + QLatin1Char('/') + name, target));
        }
    }

    // Every order in exactly one package taken, and in a sent status.
    void CountSentOrders()
    {
        QMap<int, int> taken;
        int serial = 0;
        for (const QString& package : FilesIn(Taken())) {
            const QString plain = station.file(QStringLiteral("plain-%1.zip").arg(++serial));
            DecryptWithDepositoryKey(Taken() + QLatin1Char('/') + package, plain);
            const QString folder = Unzip(plain, QStringLiteral("unzipped-%1").arg(serial));
            QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                const QString text = QString::fromLatin1(file.readAll());
                QRegularExpressionMatchIterator numbers =
                    QRegularExpression(QStringLiteral("<NUM>(\\d+)</NUM>")).globalMatch(text);
                while (numbers.hasNext())
                    ++taken[numbers.next().captured(1).toInt()];
            }
        }
        int notSent = 0;
        TTally counted;
        for (int id : std::as_const(orders)) {
            counted.Count(taken.value(id));
            if (Status(id) != QLatin1String("WCONF"))
                ++notSent;
        }
        tally.notes << QStringLiteral("packages taken by the depository: %1, orders not in a sent status: %2")
                           .arg(serial)
                           .arg(notSent);
        tally.AddCounts(counted);
        EXPECT_EQ(counted.once, int(orders.size()));
        EXPECT_EQ(counted.twice, 0);
        EXPECT_EQ(counted.missing, 0);
        EXPECT_EQ(notSent, 0);
    }

    // Opens the test's session again when the server dropped it (only for counting).
    void ReopenForCounting()
    {
        QSqlDatabase connection = db();
        if (QSqlQuery(connection).exec(QStringLiteral("select 1")))
            return;
        connection.close();
        connection.open();
    }

    void UseMail()
    {
        peer = MailPeer::fromEnvironment();
        if (!peer)
            return;
        participant = peer->newUser(QStringLiteral("crash-participant"));
        const QString depository = peer->newUser(QStringLiteral("crash-depository"));
        SetMAPILogFileName(work.file(QStringLiteral("MAPIlog.txt")));
        UsePeerProfile(*peer, QStringLiteral("Приём"), participant);
        mailAccount = QStringLiteral("Приём");
        mailDepository = peer->address(depository);
        mailCa = peer->ca;
    }

    // The workstation sends over SMTP to a depository's mailbox of the peer.
    void UseSmtp()
    {
        peer = MailPeer::fromEnvironment();
        if (!peer)
            return;
        smtpUser = peer->newUser(QStringLiteral("crash-smtp-participant"));
        depositoryUser = peer->newUser(QStringLiteral("crash-smtp-depository"));
        mailDepository = peer->address(depositoryUser);
    }

    // --- OUTBOX sub-folders ---

    // New sub-folders of OUTBOX, each a covering letter with its transit file.
    void NewOutboxFolders(int count)
    {
        for (int i = 0; i < count; ++i) {
            const QString folder = CrashFolders::Outbox(station.path()) + QStringLiteral("/s%1").arg(++folderSerial, 3, 10, QLatin1Char('0'));
            folderNames << QFileInfo(folder).fileName();
            ++tally.packages;
            QDir().mkpath(folder);
            WriteBytes(folder + QStringLiteral("/doc.txt"), "transit text");
            WriteBytes(folder + QStringLiteral("/winf.xml"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><COVERING_LETTER><RECIPIENT><CONTRAGENT>"
                      "<CONTRAGENT_CODE>PART00000001</CONTRAGENT_CODE></CONTRAGENT></RECIPIENT>"
                      "<DOC><ORIGINAL_FILE_NAME>doc.txt</ORIGINAL_FILE_NAME><DOC_TYPE>TRZT</DOC_TYPE></DOC>"
                      "</COVERING_LETTER>");
        }
    }

    // The documents the depository's mails carry, by id, each as often as mailed.
    QMap<int, int> MailedDocuments()
    {
        QMap<int, int> mailed;
        const QRegularExpression text(QStringLiteral("transit text of document (\\d+)\\."));
        int serial = 0;
        for (const MailPeer::Stored& stored : peer->mailbox(depositoryUser)) {
            const TMimeMessage mail(stored.message);
            for (int i = 0; i < mail.AttachmentCount(); ++i) {
                const QString package = station.file(QStringLiteral("mailed-%1.cry").arg(++serial));
                WriteBytes(package, mail.AttachmentContent(i));
                const QString plain = station.file(QStringLiteral("mailed-%1.zip").arg(serial));
                DecryptWithDepositoryKey(package, plain);
                const QString folder = Unzip(plain, QStringLiteral("mailed-%1").arg(serial));
                QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
                QSet<int> inPackage;
                while (it.hasNext()) {
                    QFile file(it.next());
                    if (!file.open(QIODevice::ReadOnly))
                        continue;
                    QRegularExpressionMatchIterator ids = text.globalMatch(QString::fromLatin1(file.readAll()));
                    while (ids.hasNext())
                        inPackage << ids.next().captured(1).toInt();
                }
                for (int id : std::as_const(inPackage))
                    ++mailed[id];
            }
        }
        return mailed;
    }

    // Every sub-folder one document in one mail: one pg_imports row and one
    // SENT folder each, the document mailed once and no longer waiting to be
    // sent; nothing in ERRORS or left in OUTBOX, no hand-over left over.
    void CountImportedFolders()
    {
        const QMap<QString, int> rows =
            Counts(QStringLiteral("select folder_name, count(*) from pg_imports group by folder_name"));
        QMap<QString, int> docOf;
        {
            QSqlQuery q(db());
            EXPECT_TRUE(q.exec(QStringLiteral("select folder_name, doc_id from pg_imports")));
            while (q.next())
                docOf[q.value(0).toString()] = q.value(1).toInt();
        }
        const QMap<int, int> mailed = MailedDocuments();
        TTally counted;
        int stillToSend = 0;
        int mails = 0;
        for (const QString& name : std::as_const(folderNames)) {
            const QString row = name + QLatin1Char('/');
            EXPECT_EQ(rows.value(row), 1) << name.toStdString();
            const int docId = docOf.value(row);
            counted.Count(docId ? mailed.value(docId) : 0);
            if (docId && Status(docId) == QLatin1String("SEND"))
                ++stillToSend;
        }
        for (int times : mailed)
            mails += times;
        tally.AddCounts(counted);
        tally.notes << QStringLiteral("mails to the depository: %1, documents still to send: %2")
                           .arg(peer->mailbox(depositoryUser).size())
                           .arg(stillToSend);
        EXPECT_EQ(counted.once, int(folderNames.size()));
        EXPECT_EQ(counted.twice, 0);
        EXPECT_EQ(counted.missing, 0);
        EXPECT_EQ(mails, int(folderNames.size())) << "no mail of a document that is not there";
        EXPECT_EQ(stillToSend, 0);
        EXPECT_EQ(rows.size(), int(folderNames.size())) << "one row per sub-folder";
        EXPECT_EQ(FilesIn(CrashFolders::Errors(station.path())), QStringList());
        EXPECT_EQ(QDir(CrashFolders::Errors(station.path())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        EXPECT_EQ(QDir(CrashFolders::Outbox(station.path())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList());
        QStringList sent = QDir(CrashFolders::Sent(station.path())).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        QStringList expected = folderNames;
        expected.sort();
        EXPECT_EQ(sent, expected);
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from send_handovers")).toInt(), 0) << "hand-overs left";
    }

    TempDir station;
    TTally tally;
    QStringList packageNames;
    QList<int> orders;
    int packageSerial = 0;
    int orderSerial = 0;
    int takenSerial = 0;
    int randomWindowMs = 800;
    int setAsideLines = 0; // lines of the children's logs naming a package set aside
    std::optional<MailPeer> peer;
    QString participant, mailAccount, mailDepository, mailCa;
    QString smtpUser, depositoryUser;
    QStringList folderNames;
    int folderSerial = 0;
};

// A receive run killed at random moments and right after a message's
// commit, a clean run after each kill.
void CrashDriver::ReceiveKilled(bool mail)
{
    if (mail) {
        ZELT_REQUIRE_MAIL_PEER(available);
        UseMail();
    }
    for (int round = 0; round < Repeats(); ++round) {
        AddPackages(kBatch);
        KilledAtRandom(QStringLiteral("receive"));
        CleanRun(QStringLiteral("receive"));
    }
    for (int round = 0; round < Repeats(); ++round) {
        AddPackages(kBatch);
        KilledAtPoint(QStringLiteral("receive"), kCommitted, Random(kBatch));
        CleanRun(QStringLiteral("receive"));
    }
    for (int round = 0; round < Repeats(); ++round) {
        AddPackages(kBatch);
        KilledAtPoint(QStringLiteral("receive"), kInWork, Random(kBatch));
        CleanRun(QStringLiteral("receive"));
    }
    CountImports();
    EXPECT_GE(tally.setAside, Repeats()) << "a package the process died on is set aside";
    EXPECT_EQ(tally.killed + tally.endedFirst, tally.killsAsked) << "runs that passed a crash point alive";
    EXPECT_EQ(tally.failed, 0);
}

// Two processes of one workstation receive the same packages at once.
void CrashDriver::TwoProcessesAtOnce()
{
    for (int round = 0; round < Repeats(); ++round) {
        AddPackages(kBatch);
        std::unique_ptr<TChildRun> one = Child(QStringLiteral("receive"));
        std::unique_ptr<TChildRun> two = Child(QStringLiteral("receive"));
        Finish(*one);
        Finish(*two);
        CleanRun(QStringLiteral("receive"));
    }
    CountImports();
    EXPECT_EQ(tally.failed, 0);
}

// A background run in a thread of its own and a user's run in one process, at once.
void CrashDriver::TwoThreadsAtOnce()
{
    for (int round = 0; round < Repeats(); ++round) {
        AddPackages(kBatch);
        std::unique_ptr<TChildRun> both = Child(QStringLiteral("receive-threads"));
        Finish(*both);
        CleanRun(QStringLiteral("receive"));
    }
    CountImports();
    EXPECT_EQ(tally.failed, 0);
}

// After a killed receive and a killed send, another workstation's runs are not refused.
void CrashDriver::AnotherWorkstationAfterKills()
{
    AddPackages(kBatch);
    KilledAtPoint(QStringLiteral("receive"), kCommitted, 0);
    CleanRun(QStringLiteral("receive"), QStringLiteral("PC-TWO"));
    const int receiveRefusals = tally.refusals;

    NewOrders(kBatch);
    KilledAtPoint(QStringLiteral("send"), kHandedOver, 0);
    TakePackages();
    CleanRun(QStringLiteral("send"), QStringLiteral("PC-TWO"));
    TakePackages();
    tally.notes << QStringLiteral("refused: receive %1, send %2").arg(receiveRefusals).arg(tally.refusals - receiveRefusals);

    EXPECT_EQ(tally.refusals, 0);
    EXPECT_EQ(tally.killed, tally.killsAsked);
    CountImports();
    CountSentOrders();
}

// The exchange folder's send killed after the hand-over and after the commit.
void CrashDriver::SendKilled()
{
    for (const char* point : {kHandedOver, kSendCommitted})
        for (int round = 0; round < Repeats(); ++round) {
            NewOrders(kBatch);
            KilledAtPoint(QStringLiteral("send"), point, 0);
            TakePackages();
            CleanRun(QStringLiteral("send"));
            TakePackages();
        }
    CountSentOrders();
    EXPECT_EQ(tally.killed, tally.killsAsked);
    EXPECT_EQ(tally.failed, 0);
}

// The server stops and starts in the middle of a run: the run fails with
// its reason, the next run of the same process completes.
void CrashDriver::ServerRestartedInTheRun()
{
    ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), CrashFolders::In(station.path()));
    ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), CrashFolders::Out(station.path()));
    ParamStore()->SetPBNS(QStringLiteral("UnknownFilesDir"), CrashFolders::Unknown(station.path()));
    ParamStore()->SetPBNS(QStringLiteral("BadDocumentsDir"), CrashFolders::Bad(station.path()));
    ParamStore()->SetPBNB(QStringLiteral("PROCCES_FILES_ONLY_ONCE"), true);
    NewOrders(kBatch);
    AddPackages(kBatch);
    InstallDocImporters();
    TStoppingRegistry stopping(ImporterRegistry());
    stopping.stopAt = 2;
    SetImporterRegistry(&stopping);

    const auto runOf = [this](const char* what, const std::function<QString()>& run) {
        QString failure;
        try {
            failure = run();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
            if (failure.isEmpty())
                failure = QStringLiteral("(an exception without a message)");
        }
        tally.notes << QStringLiteral("%1: %2").arg(QLatin1String(what), failure.isEmpty() ? QStringLiteral("completed") : OneLine(failure).left(300));
        return failure;
    };

    TDirOrderReceiver receiver;
    const QString receiveReason = runOf("receive with the server stopped", [&] {
        receiver.ReceiveDocs();
        return receiver.LastProcessedPackageInfo().LastError;
    });
    TDurableCluster::Instance().Start();
    EXPECT_TRUE(!receiveReason.isEmpty() && HasCyrillic(receiveReason)) << receiveReason.toStdString();
    EXPECT_EQ(runOf("the next receive", [&] {
                  receiver.ReceiveDocs();
                  return receiver.LastProcessedPackageInfo().LastError;
              }),
              QString());
    for (const QString& line : receiver.Log())
        if (line.contains(QLatin1String("[Ошибка]")) && line.contains(QString::fromUtf8(kAlreadyProcessed)))
            ++tally.alreadyProcessed;

    TStoppingDirSender sender;
    sender.stop = true;
    const auto send = [&] {
        TDocumentCollection docs;
        CollectDocsReadyToSend(docs);
        sender.PrepareSenderAndSend(docs, {}, false, true, false);
        return QString();
    };
    const QString sendReason = runOf("send with the server stopped", send);
    TDurableCluster::Instance().Start();
    TakePackages();
    EXPECT_TRUE(!sendReason.isEmpty() && HasCyrillic(sendReason)) << sendReason.toStdString();
    EXPECT_EQ(runOf("the next send", send), QString());
    TakePackages();

    ReopenForCounting();
    CountImports();
    CountSentOrders();
}

// The automatic import's turn over SMTP killed at each moment of an item
// from its document's making to its end, a clean turn after each kill; then
// a plain send of a new order over the same channel.
void CrashDriver::AutoImportOverSmtpKilled()
{
    ZELT_REQUIRE_MAIL_PEER(available);
    UseSmtp();
    GrantEditingAndChecking();
    for (const char* point : kImportItemPoints)
        for (int round = 0; round < Repeats(); ++round) {
            NewOutboxFolders(kBatch);
            KilledAtPoint(QStringLiteral("autoimport"), point, Random(kBatch));
            CleanRun(QStringLiteral("autoimport"));
        }
    CountImportedFolders();
    EXPECT_EQ(tally.killed, tally.killsAsked) << "runs that passed a crash point alive";
    EXPECT_EQ(tally.failed, 0);

    // The hand-overs of the killed turns do not hold the channel up.
    const int mailsBefore = int(peer->mailbox(depositoryUser).size());
    NewOrders(1);
    CleanRun(QStringLiteral("send"));
    EXPECT_EQ(int(peer->mailbox(depositoryUser).size()), mailsBefore + 1);
    EXPECT_EQ(Status(orders.last()), QStringLiteral("WCONF"));
    EXPECT_EQ(tally.errors, 0);
}

TEST_P(CrashDriver, EverythingExactlyOnce)
{
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CrashDriver,
    ::testing::Values(
        TCrashCase{"ReceiveOverTheExchangeFolderKilled", [](CrashDriver& d) { d.ReceiveKilled(false); }},
        TCrashCase{"ReceiveOverTheMailStoreKilled", [](CrashDriver& d) { d.ReceiveKilled(true); }},
        TCrashCase{"TwoProcessesOfOneWorkstationAtOnce", [](CrashDriver& d) { d.TwoProcessesAtOnce(); }},
        TCrashCase{"ABackgroundThreadAndAUsersRunAtOnce", [](CrashDriver& d) { d.TwoThreadsAtOnce(); }},
        TCrashCase{"AnotherWorkstationAfterAKilledReceiveAndSend", [](CrashDriver& d) { d.AnotherWorkstationAfterKills(); }},
        TCrashCase{"SendOverTheExchangeFolderKilled", [](CrashDriver& d) { d.SendKilled(); }},
        TCrashCase{"ServerStoppedAndStartedInTheRun", [](CrashDriver& d) { d.ServerRestartedInTheRun(); }},
        TCrashCase{"AutoImportOverSmtpKilled", [](CrashDriver& d) { d.AutoImportOverSmtpKilled(); }}),
    [](const ::testing::TestParamInfo<TCrashCase>& info) { return std::string(info.param.name); });

// --- the child: one run of a workstation, asked for by the driver ---

QStringList LogLines(const TOrderReceiver& receiver) { return receiver.Log(); }
QStringList LogLines(const TOrderSender& sender) { return sender.Log(); }
QStringList LogLines(const QStringList& lines) { return lines; }

// Runs the run, reporting its protocol and its error.
template <class TRunner>
void ReportedRun(TCrashWorkstation& station, TRunner& runner, const std::function<void()>& run)
{
    try {
        run();
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        station.Report(text.startsWith(QStringLiteral("Нельзя ")) ? QStringLiteral("refused") : QStringLiteral("error"),
                       text.isEmpty() ? QStringLiteral("(an exception without a message)") : text);
    }
    for (const QString& line : LogLines(runner))
        station.Report(QStringLiteral("log"), line);
}

std::unique_ptr<TOrderReceiver> ChannelReceiver()
{
    if (qEnvironmentVariable(CrashChildEnv::MailAccount).isEmpty())
        return std::make_unique<TDirOrderReceiver>();
    return std::make_unique<TMailOrderReceiver>();
}

TEST(CrashChild, DISABLED_Run)
{
    const QString role = qEnvironmentVariable(CrashChildEnv::Role);
    if (role.isEmpty())
        GTEST_SKIP() << "a child of the crash driver";
    TCrashWorkstation station;
    if (role == QLatin1String("receive")) {
        std::unique_ptr<TOrderReceiver> receiver = ChannelReceiver();
        station.Ready();
        ReportedRun(station, *receiver, [&] { receiver->ReceiveDocs(); });
    } else if (role == QLatin1String("receive-threads")) {
        // The background exchange's run: a thread with a module of its own,
        // started together with the user's run of the main thread.
        std::unique_ptr<TOrderReceiver> user = ChannelReceiver();
        std::unique_ptr<TOrderReceiver> background = ChannelReceiver();
        background->SetShowSummary(false);
        background->SetAutomaticMode(true);
        std::latch go(2);
        std::thread thread([&] {
            std::unique_ptr<TDU> du = station.ThreadModule(QStringLiteral("crash_background_") + station.tag);
            DU = du.get();
            go.arrive_and_wait();
            ReportedRun(station, *background, [&] { background->ReceiveDocs(); });
            FreeThreadTransaction();
            DU = nullptr;
        });
        station.Ready();
        go.arrive_and_wait();
        ReportedRun(station, *user, [&] { user->ReceiveDocs(); });
        thread.join();
    } else if (role == QLatin1String("send")) {
        // The configured channel's sender, the exchange folder's when none is registered.
        TDirOrderSender dirSender;
        TOrderSender* configured = FindSenderForExchangeMethod();
        TOrderSender& sender = configured ? *configured : dirSender;
        TDocumentCollection docs;
        CollectDocsReadyToSend(docs);
        station.Ready();
        ReportedRun(station, sender, [&] { sender.PrepareSenderAndSend(docs, {}, false, true, false); });
    } else if (role == QLatin1String("autoimport")) {
        // One turn of the automatic import on the work folder's OUTBOX.
        TAutoIEEngine& engine = GetAutoIEEngine();
        engine.SetPause([](int) {});
        engine.SetProcessedPath(CrashFolders::Sent(station.work));
        engine.SetErrorPath(CrashFolders::Errors(station.work));
        engine.SetSemaphoreFileName(aetImport, station.work + QStringLiteral("/SemaphoreImport.lck"));
        TAutoImport importer;
        QStringList lines;
        importer.Events().OnLog = [&](TExchangeReporter*, const QString& text) { lines << text; };
        importer.Events().OnError = [&](TExchangeReporter*, const QString& text) { station.Report(QStringLiteral("error"), text); };
        importer.SetImportPath(CrashFolders::Outbox(station.work));
        importer.SetActive(true);
        station.Ready();
        ReportedRun(station, lines, [&] { importer.Execute(); });
        engine.SetSemaphoreFileName(aetImport, QString());
        engine.SetPause({});
    } else {
        FAIL() << "unknown role " << role.toStdString();
    }
    station.ReportMessages();
    station.Report(QStringLiteral("done"), role);
}

} // namespace
