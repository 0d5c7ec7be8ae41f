// Every received message and package is imported once: a message whose
// import was committed and whose mark was lost (a crash between the two) is
// only marked by the next run, two runs racing for one package or one message
// import it once, and the files a message moves into the workstation's
// folders move once its transaction commits and never when it rolls back.
#include "LockedRunPorts.h"
#include "ReceiveTestSupport.h"

#include "core/data/DU.h"
#include "core/settings/ParamStores.h"
#include "exchange/receivers/DirOrderReceiver.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <thread>

namespace {

const QString kOnlyOnce = QStringLiteral("PROCCES_FILES_ONLY_ONCE");
const char kChildFolder[] = "ZELT_RECEIVE_ONCE_FOLDER";
const char kChildDatabase_ReceiveOnceTest[] = "ZELT_RECEIVE_ONCE_DATABASE";
const char kChildUser_ReceiveOnceTest[] = "ZELT_RECEIVE_ONCE_USER";

// The folder receiver whose marks are lost, as a crash right after a message's commit loses them.
class TMarkLosingDirReceiver final : public TDirOrderReceiver
{
public:
    void MarkMessageProcessed(int) override {}
};

// A test channel whose run is started without the receiver lock, so that two
// of them run at once as two workstations would.
class TUnlockedChannel final : public TTestChannel
{
public:
    void ReceiveUnlocked()
    {
        Initialize();
        OpenMessages();
        ReceiveMessages(GetMessageCount());
        CloseMessages();
    }
};

class ReceiveOnce : public ReceiveRunTest
{
protected:
    static QStringList Errors(const TOrderReceiver& receiver) { return receiver.Log().filter(QStringLiteral("[Ошибка]")); }
};

TEST(PendingFileOperations, WaitForPerformThenEachGoesOnItsOwn)
{
    TempDir dir;
    const QString a = dir.write(QStringLiteral("src/a.txt"), "a");
    dir.write(QStringLiteral("src/a.SGN"), "подпись");
    dir.write(QStringLiteral("dst/a.txt"), "прежний");
    const QString b = dir.write(QStringLiteral("src/b.txt"), "b");
    const auto target = [&](const char* name) { return dir.file(QStringLiteral("dst/") + QLatin1String(name)); };
    TPendingFileOperations operations;
    operations.Move(a, target("a.txt"), true);
    operations.Copy(b, target("b.txt"));
    operations.Move(dir.file(QStringLiteral("src/missing.txt")), target("missing.txt"), false);
    operations.Copy(b, target("b.txt"));
    EXPECT_TRUE(QFileInfo::exists(a));

    const QStringList failures = operations.Perform();

    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("missing.txt"))) << failures[0].toStdString();
    EXPECT_EQ(QDir(dir.file(QStringLiteral("dst"))).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("a-1.SGN"), QStringLiteral("a-1.txt"), QStringLiteral("a.txt"),
                           QStringLiteral("b-1.txt"), QStringLiteral("b.txt")}));
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_TRUE(operations.IsEmpty());

    // Dropped ones never happen.
    operations.Move(b, target("c.txt"), false);
    operations.Discard();
    EXPECT_EQ(operations.Perform(), QStringList());
    EXPECT_TRUE(QFileInfo::exists(b));
}

TEST_F(ReceiveOnce, AFolderFileCommittedButNotDeletedIsOnlyDeletedByTheNextRun)
{
    for (const bool onlyOnce : {false, true}) {
        SCOPED_TRACE(onlyOnce ? "each package once" : "every arrival imported");
        ParamStore()->SetPBNB(kOnlyOnce, onlyOnce);
        TempDir in;
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), in.path());
        in.write(QStringLiteral("one.cry"), SimplePackage(QStringLiteral("one.xml")));
        const qsizetype before = registry.packages.size();

        TMarkLosingDirReceiver crashed;
        crashed.ReceiveDocs();
        ASSERT_EQ(registry.packages.size(), before + 1);
        ASSERT_EQ(FilesIn(in.path()), QStringList{QStringLiteral("one.cry")});

        TDirOrderReceiver next;
        next.ReceiveDocs();
        EXPECT_EQ(registry.packages.size(), before + 1) << LogText(next).toStdString();
        EXPECT_EQ(FilesIn(in.path()), QStringList());
        EXPECT_EQ(Errors(next), QStringList());
        EXPECT_TRUE(LogText(next).contains(QStringLiteral("Сообщение уже было загружено ранее, повторно не загружается")));
        EXPECT_EQ(next.SystemMessageType(), smtMessage);

        // A file of the same name with another package is a new message.
        in.write(QStringLiteral("one.cry"), SimplePackage(QStringLiteral("one.xml"), "<doc>другой</doc>"));
        TDirOrderReceiver later;
        later.ReceiveDocs();
        EXPECT_EQ(registry.packages.size(), before + 2);
        EXPECT_EQ(Errors(later), QStringList());
    }
    EXPECT_EQ(Column(QStringLiteral("select channel || ' ' || count(*) from imp_channel_messages group by channel")),
              QStringLiteral("CommFolders 4"));
}

// Runs only as the child of the test below, which asks for it by name: the
// run over the parent's folder, on the parent's database, dies at the first
// message's commit.
TEST_F(ReceiveOnce, DISABLED_ChildDiesAtTheCommit)
{
    const QString folder = qEnvironmentVariable(kChildFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "the child of a receive run killed at the commit";
    QSqlDatabase connection = server().open(QStringLiteral("parent"), qEnvironmentVariable(kChildDatabase_ReceiveOnceTest));
    TDU du(connection);
    du.CreateDBObjects();
    DU = &du;
    ParamStore()->SetPBNI(QStringLiteral("UserID"), qEnvironmentVariableIntValue(kChildUser_ReceiveOnceTest));
    ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), folder);
    TDirOrderReceiver receiver;
    receiver.ReceiveDocs();
    FAIL() << "the run should have died at the commit";
}

TEST_F(ReceiveOnce, ARunKilledRightAfterTheCommitLeavesTheFileWhichTheNextRunOnlyDeletes)
{
    ParamStore()->SetPBNB(kOnlyOnce, true);
    const QString folder = work.file(QStringLiteral("in"));
    QDir().mkpath(folder);
    work.write(QStringLiteral("in/one.cry"), SimplePackage(QStringLiteral("one.xml")));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kChildFolder), folder);
    environment.insert(QLatin1String(kChildDatabase_ReceiveOnceTest), database().name());
    environment.insert(QLatin1String(kChildUser_ReceiveOnceTest), QString::number(userId));
    environment.insert(QStringLiteral("ZELT_CRASH_POINT"), QStringLiteral("receive.message-committed"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                {QStringLiteral("--gtest_filter=ReceiveOnce.DISABLED_ChildDiesAtTheCommit"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(120000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();
    ASSERT_EQ(FilesIn(folder), QStringList{QStringLiteral("one.cry")});
    ASSERT_EQ(JournaledPackages(), QStringLiteral("one.cry"));

    ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), folder);
    TDirOrderReceiver next;
    next.ReceiveDocs();

    EXPECT_EQ(FilesIn(folder), QStringList());
    EXPECT_TRUE(registry.packages.isEmpty());
    EXPECT_EQ(JournaledPackages(), QStringLiteral("one.cry"));
    EXPECT_EQ(Errors(next), QStringList()) << LogText(next).toStdString();
}

// What a message moves into the bad-files folder arrives there once: not
// when the message rolls back, and not again when a run meets the message
// after its commit.
TEST_F(ReceiveOnce, FilesMoveOnlyOnceTheirMessageCommits)
{
    const QByteArray failing = SimplePackage(QStringLiteral("fail.xml"));
    const struct {
        const char* name;
        bool failsFirst; // the message's second package fails its import the first time
        bool losesMark;  // the first run's mark is lost
    } cases[] = {
        {"rolled back, then taken again", true, false},
        {"committed, its mark lost", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(bad.path()).removeRecursively();
        bool fail = c.failsFirst;
        registry.import = [&](TOrderReceiver&, TFileList& files) {
            if (fail && QFileInfo(files[0]).fileName() == QLatin1String("fail.xml"))
                throw Exception(QStringLiteral("Импорт не удался"));
        };
        // An unreadable package goes to the bad-files folder and the message is still marked.
        const QList<TTestChannel::Attachment> message = {{QStringLiteral("junk.cry"), "not a package"},
                                                         {QStringLiteral("fail.cry"), failing}};
        const QString identity = QString::fromLatin1(c.name);

        TTestChannel first;
        first.AddMessage(message);
        first.identities << identity;
        first.losesMarks = c.losesMark;
        Receive(first);
        EXPECT_EQ(FilesIn(bad.path()), c.failsFirst ? QStringList() : QStringList{QStringLiteral("junk.cry")});
        EXPECT_EQ(first.RefusedPackagesCount(), c.failsFirst ? 0 : 1);

        fail = false;
        TTestChannel again;
        again.AddMessage(message);
        again.identities << identity;
        Receive(again);
        EXPECT_EQ(again.marks, QList<int>{0});
        EXPECT_EQ(FilesIn(bad.path()), QStringList{QStringLiteral("junk.cry")});
        EXPECT_EQ(again.RefusedPackagesCount(), c.failsFirst ? 1 : 0);
    }
}

// A second run meeting what a first one holds uncommitted waits for it, then
// leaves it to it without an error: the same message (by its identity), or
// the same package in another message when each package is taken once.
TEST_F(ReceiveOnce, TwoRunsRacingForOneMessageOrPackageImportItOnce)
{
    TLockedActionLog log;
    TLockedSystemMessages messages;
    IActionLog* previousLog = SetActionLog(&log);
    ISystemMessages* previousMessages = SetSystemMessages(&messages);
    const QByteArray package = SimplePackage(QStringLiteral("race.xml"));
    const struct {
        const char* name;
        const char* secondIdentity;
    } cases[] = {
        {"the same message", "message A"},
        {"the same package in two messages", "message B"},
    };
    ParamStore()->SetPBNB(kOnlyOnce, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec(QStringLiteral("delete from imp_package_hashes; delete from imp_channel_messages"));
        ImportJournal::ClearProcessedHashes();
        registry.packages.clear();
        std::atomic<bool> importing{false};
        std::atomic<bool> release{false};
        registry.import = [&](TOrderReceiver&, TFileList&) {
            importing = true;
            while (!release)
                QThread::msleep(20);
        };
        TUnlockedChannel runs[2];
        runs[0].AddMessage(One(QStringLiteral("race.cry"), package));
        runs[0].identities << QStringLiteral("message A");
        runs[1].AddMessage(One(QStringLiteral("race.cry"), package));
        runs[1].identities << QString::fromLatin1(c.secondIdentity);
        const auto run = [&](int which) {
            // Each run has a connection of its own, as another workstation has.
            const QString name = QStringLiteral("race-%1").arg(which);
            {
                QSqlDatabase connection = server().open(name, database().name());
                TDU du(connection);
                du.CreateDBObjects();
                DU = &du;
                try {
                    runs[which].ReceiveUnlocked();
                } catch (const std::exception& e) {
                    ADD_FAILURE() << e.what();
                }
                DU = nullptr;
                FreeThreadTransaction();
            }
            QSqlDatabase::removeDatabase(name);
        };

        std::thread first(run, 0);
        while (!importing)
            QThread::msleep(20);
        std::thread second(run, 1);
        // The second waits on the first's claim before the first may commit.
        int waited = 0;
        while (Scalar(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                     "and wait_event_type = 'Lock'"))
                       .toInt()
                   == 0
               && waited < 30000) {
            QThread::msleep(50);
            waited += 50;
        }
        EXPECT_LT(waited, 30000) << "the second run never waited for the first";
        release = true;
        first.join();
        second.join();

        EXPECT_EQ(registry.packages.size(), 1);
        for (const TUnlockedChannel& r : runs) {
            EXPECT_EQ(Errors(r), QStringList()) << LogText(r).toStdString();
            EXPECT_EQ(r.marks, QList<int>{0});
        }
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from imp_package_hashes where hash_kind = 'R'")).toInt(), 1);
    }
    SetSystemMessages(previousMessages);
    SetActionLog(previousLog);
}

} // namespace
