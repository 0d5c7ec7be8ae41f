// The automation server on a private session bus of the test's own.
#include "core/startup/Login.h"
#include "mainwindow/automation/ZELTTalvImpl.h"

#include "MainWindowTestSupport.h"
#include "../documents/fakes/FakeEditOrderRuler.h"
#include "../documents/fakes/FakeXmlDocLoading.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QProcess>

namespace {

// A session bus of its own: a bus daemon started for the test and stopped with it.
class PrivateSessionBus
{
public:
    PrivateSessionBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                      QStringLiteral("--print-address=1")});
        if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateSessionBus()
    {
        for (const QString& name : m_names)
            QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    bool Started() const { return !m_address.isEmpty(); }
    QDBusConnection Connect(const QString& name)
    {
        m_names << name;
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

class AutomationServer : public MainWindowDbTest
{
protected:
    void SetUp() override
    {
        MainWindowDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(bus.Started()) << "dbus-daemon did not start";
        loading.load = [this](const QString&) { return AddDocument(QStringLiteral("FILES"), QStringLiteral("RCVD")); };
    }
    void TearDown() override
    {
        SetAutomationStart(false);
        MainWindowDbTest::TearDown();
    }

    // A call from another program of the session, the server answering meanwhile.
    QDBusMessage Call(const QString& method, const QVariantList& arguments)
    {
        // No proxy object: its introspection would wait on the server in this very thread.
        QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kZELTTalvService), QLatin1String(kZELTTalvPath),
                                                           QLatin1String(kZELTTalvInterface), method);
        call.setArguments(arguments);
        return client.call(call, QDBus::BlockWithGui, 10000);
    }

    PrivateSessionBus bus;
    QDBusConnection serverBus = bus.Connect(QStringLiteral("zelt-test-server"));
    QDBusConnection client = bus.Connect(QStringLiteral("zelt-test-client"));
    TZELTTalvService service;
    FakeXmlDocLoading loading;
    FakeEditOrderRuler editWindow;
};

TEST_F(AutomationServer, AnOrdinaryStartRegistersNothing)
{
    SetAutomationStart(false);
    EXPECT_FALSE(StartAutomationServer(serverBus, service));
    EXPECT_FALSE(client.interface()->isServiceRegistered(QLatin1String(kZELTTalvService)).value());
    SetAutomationStart(true);
    EXPECT_TRUE(StartAutomationServer(serverBus, service));
    EXPECT_TRUE(client.interface()->isServiceRegistered(QLatin1String(kZELTTalvService)).value());
}

TEST_F(AutomationServer, AFileTheLoaderRejectsGivesAnErrorReplyAndNoId)
{
    SetAutomationStart(true);
    ASSERT_TRUE(StartAutomationServer(serverBus, service));
    loading.load = nullptr;
    const QDBusMessage reply = Call(QStringLiteral("ImportDoc"), {QStringLiteral("/tmp/rejected.xml")});
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorMessage(), QStringLiteral("Файл отклонен"));
    EXPECT_FALSE(QDBusReply<int>(reply).isValid());
    // A file that loads answers the new document's id.
    loading.load = [this](const QString&) { return AddDocument(QStringLiteral("FILES"), QStringLiteral("RCVD")); };
    const QDBusReply<int> loaded = Call(QStringLiteral("ImportDoc"), {QStringLiteral("/tmp/good.xml")});
    ASSERT_TRUE(loaded.isValid()) << loaded.error().message().toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select doc_type from documents where doc_id = %1").arg(loaded.value())).toString(),
              QStringLiteral("FILES"));
}

TEST_F(AutomationServer, AnImportedDocumentIsShownAndMovedToTheDeletedEvenWithoutTheRight)
{
    SetAutomationStart(true);
    ASSERT_TRUE(StartAutomationServer(serverBus, service));
    ASSERT_EQ(Scalar(QStringLiteral("select count(*) from s_perm_items where user_id = %1").arg(userId)).toInt(), 0);
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move);
        const QDBusMessage reply = Call(QStringLiteral("ImportAndShowDoc"), {QStringLiteral("/tmp/a.xml"), move});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        const int docId = Scalar(QStringLiteral("select max(doc_id) from documents")).toInt();
        EXPECT_EQ(editWindow.calls.last(), QStringLiteral("ViewOrderForm %1").arg(docId));
        EXPECT_EQ(Scalar(QStringLiteral("select keep_status from documents where doc_id = %1").arg(docId)).toString(),
                  move ? QStringLiteral("DEL") : QStringLiteral("WORK"));
    }
}

TEST(AutomationSwitches, TheStartSwitchesAndTheActivationFile)
{
    struct Case
    {
        QStringList arguments;
        TServerSwitch expected;
    };
    const Case cases[] = {
        {{}, TServerSwitch::None},
        {{QStringLiteral("-Embedding")}, TServerSwitch::Automation},
        {{QStringLiteral("/AUTOMATION")}, TServerSwitch::Automation},
        {{QStringLiteral("-regserver")}, TServerSwitch::Register},
        {{QStringLiteral("/UnregServerPerUser")}, TServerSwitch::Unregister},
        {{QStringLiteral("--regserver")}, TServerSwitch::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServerSwitchOf(c.arguments), c.expected) << c.arguments.join(QLatin1Char(' ')).toStdString();

    TempDir dir;
    WriteActivationFile(QStringLiteral("/opt/zelt/zelt"), dir.path());
    QFile file(ActivationFileName(dir.path()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[D-BUS Service]\nName=zelt.ZELTTalv\nExec=\"/opt/zelt/zelt\" -AUTOMATION\n"));
    file.close();
    RemoveActivationFile(dir.path());
    EXPECT_FALSE(file.exists());
}

} // namespace
