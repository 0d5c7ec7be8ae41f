#include "TestDatabase.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <stdexcept>

const QString TestDatabase::BaseTemplate = QStringLiteral("zelt_test_template");

namespace {

[[noreturn]] void fail(const QString& what, const QSqlError& error)
{
    throw std::runtime_error((what + QStringLiteral(": ") + error.text()).toStdString());
}

void exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        fail(sql, q.lastError());
}

QString uniqueName(const QString& prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

QString quoted(const QString& identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// The statement that makes database `name` a copy of `source`. A test copy is
// made and dropped hundreds of times a run: copying the files (with a cheap
// checkpoint on a cluster without fsync) is several times faster than writing
// every page of a chain template to the WAL, the default since server 15.
QString copyStatement(QSqlDatabase& admin, const QString& name, const QString& source)
{
    QSqlQuery version(admin);
    const bool hasStrategy = version.exec(QStringLiteral("show server_version_num")) && version.next() &&
                             version.value(0).toInt() >= 150000;
    return QStringLiteral("create database %1 template %2%3")
        .arg(quoted(name), quoted(source), hasStrategy ? QStringLiteral(" strategy file_copy") : QString());
}

// A short-lived connection to the maintenance database, closed on scope exit.
class AdminConnection
{
public:
    explicit AdminConnection(const TestServer& server)
        : m_name(uniqueName(QStringLiteral("admin_")))
    {
        m_db = server.open(m_name, QStringLiteral("postgres"));
    }
    ~AdminConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase& db() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

bool databaseExists(QSqlDatabase& admin, const QString& name)
{
    QSqlQuery q(admin);
    q.prepare(QStringLiteral("select 1 from pg_database where datname = ?"));
    q.addBindValue(name);
    if (!q.exec())
        fail(QStringLiteral("pg_database"), q.lastError());
    return q.next();
}

void createBaseTemplate(const TestServer& server)
{
    TestDatabase::ensureTemplate(server, TestDatabase::BaseTemplate, [](QSqlDatabase& db) {
        exec(db, QStringLiteral("create extension if not exists citext"));
    });
}

} // namespace

std::optional<TestServer> TestServer::fromEnvironment()
{
    const QString host = qEnvironmentVariable("ZELT_TEST_PGHOST");
    if (host.isEmpty())
        return std::nullopt;
    TestServer s;
    s.host = host;
    s.port = qEnvironmentVariableIntValue("ZELT_TEST_PGPORT");
    s.user = qEnvironmentVariable("ZELT_TEST_PGUSER", QStringLiteral("postgres"));
    return s;
}

QSqlDatabase TestServer::open(const QString& connectionName, const QString& database) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(host);
    if (port > 0)
        db.setPort(port);
    db.setUserName(user);
    db.setDatabaseName(database);
    if (!db.open()) {
        const QSqlError error = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        fail(QStringLiteral("connect to ") + database, error);
    }
    return db;
}

void TestDatabase::ensureTemplate(const TestServer& server, const QString& templateName,
                                  const std::function<void(QSqlDatabase&)>& build, const QString& sourceTemplate)
{
    AdminConnection admin(server);
    // One builder per template across all test processes of the run.
    QSqlQuery lock(admin.db());
    lock.prepare(QStringLiteral("select pg_advisory_lock(hashtext(?))"));
    lock.addBindValue(templateName);
    if (!lock.exec())
        fail(QStringLiteral("advisory lock"), lock.lastError());

    auto unlock = [&] {
        QSqlQuery q(admin.db());
        q.prepare(QStringLiteral("select pg_advisory_unlock(hashtext(?))"));
        q.addBindValue(templateName);
        q.exec();
    };
    try {
        if (!databaseExists(admin.db(), templateName)) {
            const QString building = templateName + QStringLiteral("_building");
            exec(admin.db(), QStringLiteral("drop database if exists %1").arg(quoted(building)));
            if (templateName == BaseTemplate)
                exec(admin.db(), QStringLiteral("create database %1 template template0").arg(quoted(building)));
            else if (sourceTemplate.isEmpty() || sourceTemplate == BaseTemplate) {
                createBaseTemplate(server);
                exec(admin.db(), copyStatement(admin.db(), building, BaseTemplate));
            } else {
                exec(admin.db(), copyStatement(admin.db(), building, sourceTemplate));
            }
            {
                // The build's connection is closed also when the build fails, so
                // that the next attempt can drop the half-built copy.
                const QString conn = uniqueName(QStringLiteral("build_"));
                struct Closer
                {
                    QString name;
                    ~Closer()
                    {
                        QSqlDatabase::database(name, false).close();
                        QSqlDatabase::removeDatabase(name);
                    }
                } closer{conn};
                QSqlDatabase db = server.open(conn, building);
                build(db);
                db = QSqlDatabase();
            }
            exec(admin.db(), QStringLiteral("alter database %1 rename to %2").arg(quoted(building), quoted(templateName)));
        }
    } catch (...) {
        unlock();
        throw;
    }
    unlock();
}

TestDatabase::TestDatabase(const TestServer& server, const QString& templateName)
    : m_server(server)
    , m_name(uniqueName(QStringLiteral("t_")).toLower())
    , m_connectionName(uniqueName(QStringLiteral("test_")))
{
    if (templateName == BaseTemplate)
        createBaseTemplate(server);
    {
        AdminConnection admin(server);
        exec(admin.db(), copyStatement(admin.db(), m_name, templateName));
    }
    m_server.open(m_connectionName, m_name);
}

TestDatabase::~TestDatabase()
{
    for (const QString& c : m_others) {
        QSqlDatabase::database(c, false).close();
        QSqlDatabase::removeDatabase(c);
    }
    QSqlDatabase::database(m_connectionName, false).close();
    QSqlDatabase::removeDatabase(m_connectionName);
    try {
        AdminConnection admin(m_server);
        exec(admin.db(), QStringLiteral("drop database if exists %1 with (force)").arg(quoted(m_name)));
    } catch (const std::exception& e) {
        ADD_FAILURE() << "could not drop test database: " << e.what();
    }
}

QSqlDatabase TestDatabase::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

QSqlDatabase TestDatabase::openAnother(const QString& connectionName) const
{
    m_others.push_back(connectionName);
    return m_server.open(connectionName, m_name);
}

void DatabaseTest::SetUp()
{
    m_server = TestServer::fromEnvironment();
    if (!m_server) {
        if (qEnvironmentVariableIntValue("ZELT_TEST_REQUIRE_DB") == 1)
            FAIL() << "no test database server: run the suite through ./test";
        GTEST_SKIP() << "no test database server (run the suite through ./test)";
    }
    m_database = std::make_unique<TestDatabase>(*m_server, templateName());
    const QString schema = Schema();
    if (!schema.isEmpty())
        Exec(schema);
}

void DatabaseTest::TearDown()
{
    m_database.reset();
}

void DatabaseTest::Exec(const QString& sql) const
{
    QSqlQuery q(db());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

QVariant DatabaseTest::Scalar(const QSqlDatabase& connection, const QString& sql)
{
    QSqlQuery q(connection);
    if (!q.exec(sql) || !q.next()) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return {};
    }
    return q.isNull(0) ? QVariant() : q.value(0);
}

QString DatabaseTest::Column(const QString& sql) const
{
    QSqlQuery q(db());
    if (!q.exec(sql)) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return {};
    }
    QStringList values;
    while (q.next())
        values << (q.isNull(0) ? QStringLiteral("NULL") : q.value(0).toString());
    return values.join(QLatin1Char(','));
}
