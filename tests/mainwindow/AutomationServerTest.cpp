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

    // Grants the tester the permission key directly.
    void GrantPermission(const QString& key)
    {
        Exec(QStringLiteral("insert into s_perm_items (user_id, group_id, permission_id) "
                            "select %1, null, rec_id from s_permissions where code = '%2'")
                 .arg(userId)
                 .arg(key));
    }
    // The row of the document kind without a code; made when the database has none.
    int DocumentKind(const QString& docType)
    {
        const int id = Scalar(QStringLiteral("select coalesce(max(rec_id), 0) from doc_type_code_reference "
                                             "where doc_type = '%1' and order_type_id is null")
                                  .arg(docType))
                           .toInt();
        if (id > 0)
            return id;
        return Scalar(QStringLiteral("insert into doc_type_code_reference (doc_type, order_type_id) values ('%1', null) "
                                     "returning rec_id")
                          .arg(docType))
            .toInt();
    }
    // Grants the tester the document kind directly.
    void GrantDocumentKind(const QString& docType)
    {
        Exec(QStringLiteral("insert into s_users_doc_rights (user_id, group_id, doc_type_code_rec_id) values (%1, null, %2)")
                 .arg(userId)
                 .arg(DocumentKind(docType)));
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
    GrantPermission(QStringLiteral("IMPORT"));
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

// A client of the bus may do what the logged-in user may do from the menu and
// no more: import with IMPORT, move to the deleted documents with DELETE, show
// a document or its print form with the document's kind. A refusal is an
// error reply, with nothing loaded, shown or moved.
TEST_F(AutomationServer, EachMethodAsksTheRightItsMenuCommandAsks)
{
    SetAutomationStart(true);
    ASSERT_TRUE(StartAutomationServer(serverBus, service));
    const int stored = AddDocument(QStringLiteral("FILES"), QStringLiteral("RCVD"));
    const QString noRights = QStringLiteral("У Вас нет прав для совершения этой операции.");
    const auto documents = [this] { return Scalar(QStringLiteral("select count(*) from documents")).toInt(); };
    const struct
    {
        const char* method;
        QVariantList arguments;
    } refused[] = {
        {"ImportDoc", {QStringLiteral("/tmp/a.xml")}},
        {"ImportAndShowDoc", {QStringLiteral("/tmp/a.xml"), false}},
        {"ImportAndShowOrderPrintForm", {QStringLiteral("/tmp/a.xml"), false}},
        {"ShowDoc", {stored}},
        {"ShowOrderPrintForm", {stored}},
    };
    const auto expectRefused = [&](const char* method, const QVariantList& arguments) {
        SCOPED_TRACE(method);
        const int before = documents();
        const QDBusMessage reply = Call(QString::fromLatin1(method), arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(reply.errorMessage(), noRights);
        EXPECT_EQ(documents(), before) << "nothing loaded";
        EXPECT_TRUE(editWindow.calls.isEmpty()) << editWindow.calls.join('/').toStdString();
    };
    // Without any right.
    for (const auto& c : refused)
        expectRefused(c.method, c.arguments);
    // IMPORT alone: a file loads, but it is not moved to the deleted documents
    // without DELETE, and neither it nor the stored one is shown without its kind.
    GrantPermission(QStringLiteral("IMPORT"));
    for (const char* method : {"ImportAndShowDoc", "ImportAndShowOrderPrintForm"})
        expectRefused(method, {QStringLiteral("/tmp/a.xml"), true});
    expectRefused("ShowDoc", {stored});
    const int before = documents();
    const QDBusMessage loadedNotShown = Call(QStringLiteral("ImportAndShowDoc"), {QStringLiteral("/tmp/a.xml"), false});
    EXPECT_EQ(loadedNotShown.errorMessage(), noRights);
    EXPECT_EQ(documents(), before + 1) << "the import is allowed, the showing is not";
    EXPECT_TRUE(editWindow.calls.isEmpty());

    // With the kind and DELETE everything goes through.
    GrantDocumentKind(QStringLiteral("FILES"));
    GrantPermission(QStringLiteral("DELETE"));
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move);
        const QDBusMessage reply = Call(QStringLiteral("ImportAndShowDoc"), {QStringLiteral("/tmp/a.xml"), move});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        const int docId = Scalar(QStringLiteral("select max(doc_id) from documents")).toInt();
        ASSERT_FALSE(editWindow.calls.isEmpty());
        EXPECT_EQ(editWindow.calls.last(), QStringLiteral("ViewOrderForm %1").arg(docId));
        EXPECT_EQ(Scalar(QStringLiteral("select keep_status from documents where doc_id = %1").arg(docId)).toString(),
                  move ? QStringLiteral("DEL") : QStringLiteral("WORK"));
    }
    const QDBusMessage shown = Call(QStringLiteral("ShowDoc"), {stored});
    EXPECT_EQ(shown.type(), QDBusMessage::ReplyMessage) << shown.errorMessage().toStdString();
    EXPECT_EQ(editWindow.calls.last(), QStringLiteral("ViewOrderForm %1").arg(stored));
}

// The kind may come through one of the user's groups, as in the document list;
// another user's grant or a group the user is not in gives nothing.
TEST_F(AutomationServer, TheKindOfADocumentMayBeHeldThroughAGroup)
{
    SetAutomationStart(true);
    ASSERT_TRUE(StartAutomationServer(serverBus, service));
    const int stored = AddDocument(QStringLiteral("FILES"), QStringLiteral("RCVD"));
    const int kind = DocumentKind(QStringLiteral("FILES"));
    const int other = AddUser(QStringLiteral("drugoy"));
    const int group = Scalar(QStringLiteral("insert into s_groups (group_name) values ('Просмотр файлов') "
                                            "returning group_id"))
                          .toInt();
    Exec(QStringLiteral("insert into s_users_doc_rights (user_id, group_id, doc_type_code_rec_id) values (%1, null, %3);"
                        "insert into s_users_doc_rights (user_id, group_id, doc_type_code_rec_id) values (null, %2, %3)")
             .arg(other)
             .arg(group)
             .arg(kind));
    EXPECT_EQ(Call(QStringLiteral("ShowDoc"), {stored}).type(), QDBusMessage::ErrorMessage);
    Exec(QStringLiteral("insert into s_group_members (user_id, group_id) values (%1, %2)").arg(userId).arg(group));
    const QDBusMessage reply = Call(QStringLiteral("ShowDoc"), {stored});
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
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
