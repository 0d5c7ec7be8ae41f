/*
 * Checks how the engine turns a semaphore file name into an flock, and how it prepares the
 * processed and error folders. The fixture puts a recorder in place of the engine's pause, so that
 * retries cost no time and can be counted, and collects the log lines. Two helpers look at the
 * lock from outside: one forks a process that keeps it, the other tries it through a second open
 * of the file. The import and export sides have a name and a lock of their own, and the name is
 * set before the lock is asked for.
 */
#include "TempDir.h"
#include "exchange/autoie/AutoIEEngine.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child process that holds the file's lock until it is killed.
class LockHolder
{
public:
    explicit LockHolder(const QString& fileName)
    {
        // The pipe carries one character back from the child, so the constructor returns only once
        // the lock is taken or refused and a test never races the child for it.
        int ready[2];
        if (pipe(ready) != 0)
            return;
        // Encoded before the fork, which leaves the child with plain system calls only.
        const QByteArray path = QFile::encodeName(fileName);
        m_pid = fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0666);
            const char answer = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? '1' : '0';
            (void)!::write(ready[1], &answer, 1);
            // The lock lives as long as the child's descriptor, so the child must neither exit nor
            // return into the test program.
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char answer = '0';
        // The parent's write end is already closed here: if the child dies without answering, or
        // the fork failed, the read ends with 0 bytes instead of blocking, and Holding() stays
        // false.
        m_holding = ::read(ready[0], &answer, 1) == 1 && answer == '1';
        ::close(ready[0]);
    }
    ~LockHolder() { Release(); }
    bool Holding() const { return m_holding; }
    void Release()
    {
        // A second call, such as the destructor's after an explicit Release(), finds -1 and does
        // nothing; kill() with -1 would signal every process it may reach. The waitpid makes sure
        // that the lock is gone when this returns.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
    bool m_holding = false;
};

// Whether another open file description can take the lock at once.
bool LockableByOthers(const QString& fileName)
{
    // An flock belongs to the open file description, so this second open conflicts with the
    // engine's lock even within one process. Without O_CREAT a missing file gives false and is not
    // made by the probe.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDWR);
    if (fd < 0)
        return false;
    // LOCK_NB makes a held lock an immediate false; a lock won here ends with the close that
    // follows.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return locked;
}

class AutoIEEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine.SetPause([this](int milliseconds) { pauses.push_back(milliseconds); });
        engine.SetOnLog([this](const QString& message) { logged << message; });
    }

    TempDir dir;
    // An engine of the test's own, not the one of the process, so no name or lock passes from test
    // to test.
    TAutoIEEngine engine;
    std::vector<int> pauses;
    QStringList logged;
};

TEST_F(AutoIEEngineTest, AnEmptyNameLocksAtOnceWithoutAnyFile)
{
    engine.SetSemaphoreFileName(aetImport, QString());
    EXPECT_TRUE(engine.LockSemaphoreFile(aetImport));
    // Success does not mean that something is held: with no name there is nothing to lock.
    EXPECT_FALSE(engine.SemaphoreHeld(aetImport));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_TRUE(pauses.empty());
}

TEST_F(AutoIEEngineTest, AMissingFileIsCreatedHeldAndLeftAfterTheUnlock)
{
    const QString name = dir.file(AutoIEFolders::ImportSemaphore);
    engine.SetSemaphoreFileName(aetImport, name);
    ASSERT_TRUE(engine.LockSemaphoreFile(aetImport));
    EXPECT_TRUE(QFileInfo(name).isFile());
    EXPECT_EQ(QFileInfo(name).size(), 0);
    EXPECT_FALSE(LockableByOthers(name));

    // Locking again releases the own lock first instead of refusing itself.
    EXPECT_TRUE(engine.LockSemaphoreFile(aetImport));
    EXPECT_TRUE(pauses.empty());

    engine.UnlockSemaphoreFile(aetImport);
    EXPECT_FALSE(engine.SemaphoreHeld(aetImport));
    // The unlock drops the lock but not the file, so the file's existence says nothing about
    // whether the semaphore is taken.
    EXPECT_TRUE(QFileInfo(name).isFile());
    EXPECT_TRUE(LockableByOthers(name));
}

TEST_F(AutoIEEngineTest, TheTwoSidesHoldSeparateSemaphores)
{
    engine.SetSemaphoreFileName(aetImport, dir.file(AutoIEFolders::ImportSemaphore));
    engine.SetSemaphoreFileName(aetExport, dir.file(AutoIEFolders::ExportSemaphore));
    ASSERT_TRUE(engine.LockSemaphoreFile(aetImport));
    ASSERT_TRUE(engine.LockSemaphoreFile(aetExport));
    engine.UnlockSemaphoreFile(aetExport);
    EXPECT_TRUE(engine.SemaphoreHeld(aetImport));
    EXPECT_FALSE(LockableByOthers(dir.file(AutoIEFolders::ImportSemaphore)));
    EXPECT_TRUE(LockableByOthers(dir.file(AutoIEFolders::ExportSemaphore)));
}

TEST_F(AutoIEEngineTest, AFileHeldByAnotherProcessIsRefusedAfterThreeAttempts)
{
    const QString name = dir.file(AutoIEFolders::ExportSemaphore);
    LockHolder holder(name);
    ASSERT_TRUE(holder.Holding());
    engine.SetSemaphoreFileName(aetExport, name);

    EXPECT_FALSE(engine.LockSemaphoreFile(aetExport));
    EXPECT_FALSE(engine.SemaphoreHeld(aetExport));
    // Three attempts have two pauses between them; none follows the last refusal.
    ASSERT_EQ(pauses.size(), 2u);
    for (int pause : pauses) {
        EXPECT_GE(pause, 0);
        EXPECT_LE(pause, 4999);
    }
    // One line for the whole call, not one for each attempt.
    EXPECT_EQ(logged, QStringList{QStringLiteral("Fail LockSemaphoreFile")});

    // Once the other process is gone the same file locks at once.
    holder.Release();
    pauses.clear();
    EXPECT_TRUE(engine.LockSemaphoreFile(aetExport));
    EXPECT_TRUE(pauses.empty());
}

TEST_F(AutoIEEngineTest, AFileThatCannotBeMadeIsRaisedNotRetried)
{
    engine.SetSemaphoreFileName(aetImport, dir.file(QStringLiteral("no-such-folder/SemaphoreImport.lck")));
    // A busy lock is answered with false after retries, while a file that cannot be opened throws
    // at the first attempt.
    EXPECT_THROW(engine.LockSemaphoreFile(aetImport), AutoIEException);
    EXPECT_TRUE(pauses.empty());
    EXPECT_FALSE(engine.SemaphoreHeld(aetImport));
}

TEST_F(AutoIEEngineTest, ALinkInTheSemaphoresPlaceIsRefused)
{
    // Whoever may write the folder must not have the workstation make or hold
    // a file elsewhere: a dangling link and a link to a file alike.
    const QString elsewhere = dir.file(QStringLiteral("elsewhere/target.lck"));
    QDir().mkpath(dir.file(QStringLiteral("elsewhere")));
    const QString name = dir.file(AutoIEFolders::ImportSemaphore);
    ASSERT_TRUE(QFile::link(elsewhere, name));
    engine.SetSemaphoreFileName(aetImport, name);
    // The dangling link comes first, because the target written in the second pass stays.
    for (const bool targetExists : {false, true}) {
        SCOPED_TRACE(targetExists);
        if (targetExists)
            dir.write(QStringLiteral("elsewhere/target.lck"), QByteArray());
        try {
            engine.LockSemaphoreFile(aetImport);
            ADD_FAILURE() << "locked through a link";
        } catch (const AutoIEException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Fail LockSemaphoreFile %1: файл семафора является символической ссылкой")
                                       .arg(name));
        }
        EXPECT_FALSE(engine.SemaphoreHeld(aetImport));
        // In the first pass the target must still be missing: opening through the link with
        // creation would have made it.
        EXPECT_EQ(QFileInfo::exists(elsewhere), targetExists);
        if (targetExists)
            EXPECT_TRUE(LockableByOthers(elsewhere));
        EXPECT_TRUE(pauses.empty());
    }
}

TEST_F(AutoIEEngineTest, PathsGetOneTrailingSeparator)
{
    engine.SetProcessedPath(QStringLiteral("/root/AutoImportExport/SENT"));
    engine.SetErrorPath(QStringLiteral("/root/AutoImportExport/ERRORS/"));
    EXPECT_EQ(engine.ProcessedPath(), QStringLiteral("/root/AutoImportExport/SENT/"));
    EXPECT_EQ(engine.ErrorPath(), QStringLiteral("/root/AutoImportExport/ERRORS/"));
    engine.SetProcessedPath(QStringLiteral("/root/AutoImportExport/SENT/"));
    // A path that already ends in a separator keeps it single.
    EXPECT_EQ(engine.ProcessedPath(), QStringLiteral("/root/AutoImportExport/SENT/"));
}

TEST_F(AutoIEEngineTest, InitializeCreatesBothFoldersWithTheirParents)
{
    engine.SetProcessedPath(dir.file(QStringLiteral("root/SENT")));
    engine.SetErrorPath(dir.file(QStringLiteral("root/ERRORS")));
    engine.Initialize();
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("root/SENT"))).isDir());
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("root/ERRORS"))).isDir());
}

TEST_F(AutoIEEngineTest, InitializeNamesTheFolderItCannotCreate)
{
    // A plain file where a parent folder should be.
    dir.write(QStringLiteral("blocker"), "x");
    const QString good = dir.file(QStringLiteral("ok")) + QLatin1Char('/');
    // No folder can be made below a plain file whatever the user's rights are, so the failure is
    // certain. The separator is already added here, as the message shows the path in the form the
    // engine keeps.
    const QString bad = dir.file(QStringLiteral("blocker/sub")) + QLatin1Char('/');
    struct Case
    {
        QString processed, error, message;
    };
    const Case cases[] = {
        {bad, good, QStringLiteral("Не удалось создать папку для обработанных документов\r«%1»").arg(bad)},
        {good, bad, QStringLiteral("Не удалось создать папку для ошибочных входящих документов\r«%1»").arg(bad)},
    };
    for (const Case& c : cases) {
        // A fresh engine for each case, hiding the fixture's, so that the first case's paths do
        // not reach the second.
        TAutoIEEngine engine;
        engine.SetProcessedPath(c.processed);
        engine.SetErrorPath(c.error);
        try {
            engine.Initialize();
            ADD_FAILURE() << c.message.toStdString();
        } catch (const AutoIEException& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST(AutoIEEngine, IsOnePerProcess)
{
    EXPECT_EQ(&GetAutoIEEngine(), &GetAutoIEEngine());
}

} // namespace
