// A receive run killed in the middle of a message: a child process runs the
// receive on the parent test's database and stops inside the second
// message's import until it is killed; what the first message did stays,
// nothing of the second does, and the next run takes the second again.
#include "ReceiveTestSupport.h"

#include "core/data/DU.h"
#include "core/settings/ParamStores.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/types.h>

namespace {

const char kChildFolder[] = "ZELT_RECEIVE_CHILD_FOLDER";
const char kChildDatabase[] = "ZELT_RECEIVE_CHILD_DATABASE";
const char kChildUser[] = "ZELT_RECEIVE_CHILD_USER";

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
    const QString folder = qEnvironmentVariable(kChildFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "the child of a killed receive run";
    QSqlDatabase connection = server().open(QStringLiteral("parent"), qEnvironmentVariable(kChildDatabase));
    TDU du(connection);
    du.CreateDBObjects();
    DU = &du;
    ParamStore()->SetPBNI(QStringLiteral("UserID"), qEnvironmentVariableIntValue(kChildUser));
    registry.import = [&](TOrderReceiver&, TFileList& files) {
        if (QFileInfo(files[0]).fileName() != QLatin1String("two.xml"))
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

TEST_F(KilledReceiveRun, NothingOfTheUnfinishedMessageStaysAndTheNextRunTakesIt)
{
    const QString folder = work.file(QStringLiteral("killed"));
    QDir().mkpath(folder);
    WriteAll(folder + QStringLiteral("/one.cry"), SimplePackage(QStringLiteral("one.xml")));
    WriteAll(folder + QStringLiteral("/two.cry"), SimplePackage(QStringLiteral("two.xml")));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kChildFolder), folder);
    environment.insert(QLatin1String(kChildDatabase), database().name());
    environment.insert(QLatin1String(kChildUser), QString::number(userId));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                {QStringLiteral("--gtest_filter=KilledReceiveRun.DISABLED_ChildReceivesUntilKilled"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForStarted());
    // The child reaches the gate within its own start-up; a child that ends
    // first has failed, and its output says why.
    while (!QFileInfo::exists(folder + QStringLiteral("/waiting")) && child.state() == QProcess::Running)
        QThread::msleep(50);
    ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/waiting"))) << child.readAll().toStdString();
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished();

    EXPECT_EQ(ReadAll(folder + QStringLiteral("/marks")), QByteArray("0\n"));
    EXPECT_EQ(JournaledPackages(), QStringLiteral("one.cry"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files where file_name like 'two%'")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from imp_packages where file_id is null")).toInt(), 0);
    EXPECT_EQ(Column(QStringLiteral("select success || ' ' || coalesce(log_file_id, 0) from imports")),
              QStringLiteral("N 0"));

    TTestChannel next;
    FillChannel(next, folder);
    ASSERT_EQ(next.GetMessageCount(), 1);
    Receive(next);

    ASSERT_EQ(registry.packages.size(), 1) << LogText(next).toStdString();
    EXPECT_EQ(registry.packages[0].files, QStringList{QStringLiteral("two.xml")});
    EXPECT_EQ(Column(QStringLiteral("select success from imports order by import_id")), QStringLiteral("N,Y"));
}

} // namespace
