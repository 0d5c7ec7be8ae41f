// A receive run killed while it works on a package: a child process runs the
// receive on the parent test's database and dies inside the second message's
// package (stopped in its import until it is killed, or at the crash point
// of the package work); what the first message did stays, nothing of the
// second does, and the next run sets the package that took the process down
// aside into the bad files, naming it, instead of working on it again.
#include "ReceiveTestSupport.h"

#include "core/data/DU.h"
#include "core/settings/ParamStores.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <sys/types.h>

namespace {

const char kChildFolder_ReceiveRunKilledTest[] = "ZELT_RECEIVE_CHILD_FOLDER";
const char kChildDatabase_ReceiveRunKilledTest[] = "ZELT_RECEIVE_CHILD_DATABASE";
const char kChildUser_ReceiveRunKilledTest[] = "ZELT_RECEIVE_CHILD_USER";
const char kCrashPoint[] = "ZELT_CRASH_POINT";

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

class KilledReceiveRun : public ReceiveRunTest
{
protected:
    // The channel of the two messages the folder holds, without those marked.
    void FillChannel(TTestChannel& channel, const QString& folder)
    {
        const QList<QByteArray> marks = ReadAll(folder + QStringLiteral("/marks")).split('\n');
        for (const char* name : {"one.cry", "two.cry"}) {
            const int index = name[0] == 'o' ? 0 : 1;
            if (!marks.contains(QByteArray::number(index)))
                channel.AddMessage(One(QString::fromLatin1(name), ReadAll(folder + QLatin1Char('/') + QLatin1String(name))));
        }
    }
};

// Runs only as the child of the test below, which asks for it by name.
TEST_F(KilledReceiveRun, DISABLED_ChildReceivesUntilKilled)
{
    const QString folder = qEnvironmentVariable(kChildFolder_ReceiveRunKilledTest);
    if (folder.isEmpty())
        GTEST_SKIP() << "the child of a killed receive run";
    QSqlDatabase connection = server().open(QStringLiteral("parent"), qEnvironmentVariable(kChildDatabase_ReceiveRunKilledTest));
    TDU du(connection);
    du.CreateDBObjects();
    DU = &du;
    ParamStore()->SetPBNI(QStringLiteral("UserID"), qEnvironmentVariableIntValue(kChildUser_ReceiveRunKilledTest));
    registry.import = [&](TOrderReceiver&, TFileList& files) {
        // At a crash point the process dies there by itself.
        if (QFileInfo(files[0]).fileName() != QLatin1String("two.xml") || qEnvironmentVariableIsSet(kCrashPoint))
            return;
        WriteAll(folder + QStringLiteral("/waiting"), "1");
        for (;;)
            QThread::msleep(100);
    };
    TTestChannel channel;
    channel.marksFile = folder + QStringLiteral("/marks");
    FillChannel(channel, folder);
    Receive(channel);
    FAIL() << "the run should have been killed";
}

struct KillCase {
    const char* name;
    const char* crashPoint; // none: killed while its import waits
};

void PrintTo(const KillCase& c, std::ostream* os)
{
    *os << c.name;
}

class KilledReceiveRunAt : public KilledReceiveRun, public ::testing::WithParamInterface<KillCase>
{
};

TEST_P(KilledReceiveRunAt, NothingOfTheUnfinishedMessageStaysAndTheNextRunSetsItsPackageAside)
{
    const KillCase& c = GetParam();
    const QString folder = work.file(QStringLiteral("killed"));
    QDir().mkpath(folder);
    WriteAll(folder + QStringLiteral("/one.cry"), SimplePackage(QStringLiteral("one.xml")));
    WriteAll(folder + QStringLiteral("/two.cry"), SimplePackage(QStringLiteral("two.xml")));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kChildFolder_ReceiveRunKilledTest), folder);
    environment.insert(QLatin1String(kChildDatabase_ReceiveRunKilledTest), database().name());
    environment.insert(QLatin1String(kChildUser_ReceiveRunKilledTest), QString::number(userId));
    environment.remove(QLatin1String(kCrashPoint));
    if (c.crashPoint != nullptr) {
        // The first message's package passes; the second's is where it dies.
        environment.insert(QLatin1String(kCrashPoint), QLatin1String(c.crashPoint));
        environment.insert(QStringLiteral("ZELT_CRASH_SKIP"), QStringLiteral("1"));
    }
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                {QStringLiteral("--gtest_filter=KilledReceiveRun.DISABLED_ChildReceivesUntilKilled"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForStarted());
    if (c.crashPoint == nullptr) {
        // The child reaches the gate within its own start-up; a child that
        // ends first has failed, and its output says why.
        while (!QFileInfo::exists(folder + QStringLiteral("/waiting")) && child.state() == QProcess::Running)
            QThread::msleep(50);
        ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/waiting"))) << child.readAll().toStdString();
        ::kill(pid_t(child.processId()), SIGKILL);
    }
    child.waitForFinished(120000);
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();

    EXPECT_EQ(ReadAll(folder + QStringLiteral("/marks")), QByteArray("0\n"));
    EXPECT_EQ(JournaledPackages(), QStringLiteral("one.cry"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files where file_name like 'two%'")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from imp_packages where file_id is null")).toInt(), 0);
    EXPECT_EQ(Column(QStringLiteral("select success || ' ' || coalesce(log_file_id, 0) from imports")),
              QStringLiteral("N 0"));
    EXPECT_EQ(Column(QStringLiteral("select package_name from imp_package_work")), QStringLiteral("two.cry"));

    TTestChannel next;
    FillChannel(next, folder);
    ASSERT_EQ(next.GetMessageCount(), 1);
    Receive(next);

    const QString log = LogText(next);
    EXPECT_TRUE(registry.packages.isEmpty()) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(
        "[Ошибка] Пакет документов two.cry не обрабатывается: прием был прерван аварийно во время его обработки")))
        << log.toStdString();
    EXPECT_EQ(FilesIn(bad.path()), QStringList{QStringLiteral("two.cry")});
    EXPECT_EQ(ReadAll(bad.file(QStringLiteral("two.cry"))), ReadAll(folder + QStringLiteral("/two.cry")));
    EXPECT_EQ(next.marks, QList<int>{0});
    // Named in a system message of its own, besides the run's log.
    EXPECT_EQ(systemMessages.texts.filter(QRegularExpression(QStringLiteral(
                  "^Пакет документов two.cry не обрабатывается: .*Пакет помещен в папку"))).size(),
              1)
        << systemMessages.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Column(QStringLiteral("select count(*) from imp_package_work")), QStringLiteral("0"));
    EXPECT_EQ(JournaledPackages(), QStringLiteral("one.cry,two.cry"));

    // The next run finds nothing left to do.
    TTestChannel after;
    Receive(after);
    EXPECT_EQ(LogText(after).indexOf(QStringLiteral("[Ошибка]")), -1) << LogText(after).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, KilledReceiveRunAt,
    ::testing::Values(KillCase{"KilledInTheImport", nullptr},
                      KillCase{"StoppedDeadWhenTheWorkOnThePackageBegins", "receive.package-in-work"}),
    [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

} // namespace
