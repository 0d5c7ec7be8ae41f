/*
 * Gives tests PostgreSQL databases copied from templates and removes them afterwards. Checks,
 * copies and drops go over one maintenance connection per server and user, while a test database
 * has a connection of its own, found again by its name in Qt's registry. DatabaseTest takes either
 * a private copy or a transaction on a copy kept in a map for the program; TearDown rolls that
 * back and discards the copy if the test ended the transaction. Templates are built under a
 * temporary name and renamed when ready. ReleaseProcessDatabases has to run last, since it empties
 * the map and closes the maintenance connections.
 */
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <map>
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
    // Asked once per program, on the first connection that copies, and the answer serves all later
    // copies. Server 15.4 reports 150004 and passes; a failed query counts as an older server,
    // where the strategy clause would be a syntax error.
    static const bool hasStrategy = [&] {
        QSqlQuery version(admin);
        return version.exec(QStringLiteral("show server_version_num")) && version.next() &&
               version.value(0).toInt() >= 150000;
    }();
    return QStringLiteral("create database %1 template %2%3")
        .arg(quoted(name), quoted(source), hasStrategy ? QStringLiteral(" strategy file_copy") : QString());
}

// The program's connection to the maintenance database of a server, opened on
// first use and kept until the tests have run: every check, copy and drop of
// the program's tests goes through it, where a connection of its own would
// cost the server a backend start and exit each time.
QStringList& adminConnections()
{
    static QStringList names;
    return names;
}

QSqlDatabase adminConnection(const TestServer& server)
{
    const QString name = QStringLiteral("zelt_test_admin_%1_%2_%3").arg(server.host).arg(server.port).arg(server.user);
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            return db;
        // The handle has to let go before removeDatabase, which otherwise warns that the
        // connection is still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        adminConnections().removeAll(name);
    }
    QSqlDatabase db = server.open(name, QStringLiteral("postgres"));
    adminConnections() << name;
    return db;
}

void closeConnection(const QString& name)
{
    {
        // The handle lives in a block of its own, since removeDatabase may only run once no
        // QSqlDatabase copy refers to the connection.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

bool databaseExists(QSqlDatabase& admin, const QString& name)
{
    QSqlQuery q(admin);
    q.prepare(QStringLiteral("select 1 from pg_database where datname = ?"));
    q.addBindValue(name);
    if (!q.exec())
        fail(QStringLiteral("pg_database"), q.lastError());
    return q.next();
}

void dropDatabase(const TestServer& server, const QString& name)
{
    QSqlDatabase admin = adminConnection(server);
    // force ends sessions that are still connected, which would otherwise make the server refuse
    // the drop.
    exec(admin, QStringLiteral("drop database if exists %1 with (force)").arg(quoted(name)));
}

QString serverKey(const TestServer& server, const QString& templateName)
{
    return QStringLiteral("%1:%2:%3:%4").arg(server.host).arg(server.port).arg(server.user, templateName);
}

std::map<QString, std::unique_ptr<TestDatabase>>& sharedDatabases()
{
    static std::map<QString, std::unique_ptr<TestDatabase>> databases;
    return databases;
}

void createBaseTemplate(const TestServer& server)
{
    static bool made = false; // per program: nobody drops it during a run
    if (made)
        return;
    TestDatabase::ensureTemplate(server, TestDatabase::BaseTemplate, [](QSqlDatabase& db) {
        exec(db, QStringLiteral("create extension if not exists citext"));
    });
    made = true;
}

} // namespace

std::optional<TestServer> TestServer::fromEnvironment()
{
    const QString host = qEnvironmentVariable("ZELT_TEST_PGHOST");
    if (host.isEmpty())
        return std::nullopt;
    TestServer s;
    s.host = host;
    // Zero when the variable is missing or no number; open then sets no port and the driver uses
    // its default.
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
    QSqlDatabase admin = adminConnection(server);
    // The quick way needs no lock: a database bears the template's name only after the rename
    // below, so finding it means that its build was finished.
    if (databaseExists(admin, templateName))
        return;
    // One builder per template across all test processes of the run.
    QSqlQuery lock(admin);
    // The lock belongs to the server session, so it has to be taken and given back on this same
    // maintenance connection, and the server frees it if the process dies. hashtext turns the name
    // into the key; two names with the same hash would merely wait for each other. Building the
    // base template from inside another build takes a second lock under its own key.
    lock.prepare(QStringLiteral("select pg_advisory_lock(hashtext(?))"));
    lock.addBindValue(templateName);
    if (!lock.exec())
        fail(QStringLiteral("advisory lock"), lock.lastError());

    auto unlock = [&] {
        QSqlQuery q(admin);
        q.prepare(QStringLiteral("select pg_advisory_unlock(hashtext(?))"));
        q.addBindValue(templateName);
        q.exec();
    };
    try {
        // Looked up again, since another process may have finished the template while this one
        // waited for the lock.
        if (!databaseExists(admin, templateName)) {
            const QString building = templateName + QStringLiteral("_building");
            // Clears what a build that failed or was killed left behind.
            exec(admin, QStringLiteral("drop database if exists %1").arg(quoted(building)));
            if (templateName == BaseTemplate)
                exec(admin, QStringLiteral("create database %1 template template0").arg(quoted(building)));
            else if (sourceTemplate.isEmpty() || sourceTemplate == BaseTemplate) {
                createBaseTemplate(server);
                exec(admin, copyStatement(admin, building, BaseTemplate));
            } else {
                exec(admin, copyStatement(admin, building, sourceTemplate));
            }
            {
                // The build's connection is closed also when the build fails, so
                // that the next attempt can drop the half-built copy.
                const QString conn = uniqueName(QStringLiteral("build_"));
                struct Closer
                {
                    QString name;
                    ~Closer() { closeConnection(name); }
                } closer{conn};
                // Declared after closer, db is destroyed before it when build throws, so this
                // handle is gone by the time the connection is removed.
                QSqlDatabase db = server.open(conn, building);
                build(db);
                db = QSqlDatabase();
            }
            // Renaming comes last and needs the build's connection closed, as PostgreSQL does not
            // rename a database that other sessions are using.
            exec(admin, QStringLiteral("alter database %1 rename to %2").arg(quoted(building), quoted(templateName)));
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
    // Only the base template is made on demand here; any other must already exist.
    if (templateName == BaseTemplate)
        createBaseTemplate(server);
    QSqlDatabase admin = adminConnection(server);
    exec(admin, copyStatement(admin, m_name, templateName));
    // The returned handle is dropped, but the connection stays open in Qt's registry, where
    // connection() finds it by name.
    m_server.open(m_connectionName, m_name);
}

TestDatabase::~TestDatabase()
{
    // Connections are closed before the drop. A drop that fails is reported as a test failure,
    // because an exception must not leave a destructor.
    for (const QString& c : m_others)
        closeConnection(c);
    closeConnection(m_connectionName);
    try {
        dropDatabase(m_server, m_name);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "could not drop test database: " << e.what();
    }
}

TestDatabase& TestDatabase::shared(const TestServer& server, const QString& templateName)
{
    std::unique_ptr<TestDatabase>& database = sharedDatabases()[serverKey(server, templateName)];
    if (!database) {
        database = std::make_unique<TestDatabase>(server, templateName);
        database->m_shared = true;
        // Sequences are not rolled back: the statement that sets them back to
        // where they stood when the database was made.
        QSqlQuery q(database->connection());
        // Builds one row per sequence. One that counts by 1 and last gave 7 yields ('public.s', 7,
        // true), so its next value is 8; one never used that starts at 1 yields ('public.s', 1,
        // false), so its next value is 1.
        if (!q.exec(QStringLiteral("select string_agg(format('(%L, %s, %s)', format('%I.%I', schemaname, sequencename), "
                                   "coalesce(last_value, start_value), (last_value is not null)::text), ',') from pg_sequences")) ||
            !q.next())
            fail(QStringLiteral("pg_sequences"), q.lastError());
        // With no sequences string_agg gives NULL, the text stays empty and resetSequences does
        // nothing. Otherwise count wraps the setval calls so that the statement returns a single
        // row.
        if (!q.isNull(0))
            database->m_sequenceReset = QStringLiteral("select count(setval(v.name::regclass, v.value, v.called)) "
                                                       "from (values %1) v(name, value, called)")
                                            .arg(q.value(0).toString());
    }
    return *database;
}

void TestDatabase::resetSequences()
{
    if (m_sequenceReset.isEmpty())
        return;
    QSqlDatabase db = connection();
    exec(db, m_sequenceReset);
}

void TestDatabase::discardShared(const TestServer& server, const QString& templateName)
{
    // Destroys the object as well, so references that shared() gave out for this key are dead
    // afterwards.
    sharedDatabases().erase(serverKey(server, templateName));
}

void TestDatabase::ReleaseProcessDatabases()
{
    // The databases go first, because dropping them uses the maintenance connection; closing that
    // first would make the drops open it anew.
    sharedDatabases().clear();
    for (const QString& name : std::as_const(adminConnections()))
        closeConnection(name);
    adminConnections().clear();
}

bool TestDatabase::exists(const TestServer& server, const QString& name)
{
    QSqlDatabase admin = adminConnection(server);
    return databaseExists(admin, name);
}

QStringList TestDatabase::databaseNames(const TestServer& server)
{
    QSqlQuery q(adminConnection(server));
    if (!q.exec(QStringLiteral("select datname from pg_database")))
        fail(QStringLiteral("pg_database"), q.lastError());
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QSqlDatabase TestDatabase::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

QSqlDatabase TestDatabase::openAnother(const QString& connectionName) const
{
    if (m_shared)
        throw std::logic_error("a test on a shared database opens no other session: its fixture needs a database of its own");
    m_others.push_back(connectionName);
    return m_server.open(connectionName, m_name);
}

void DatabaseTest::SetUp()
{
    // Both macros below return from SetUp, and GoogleTest then leaves out the test body but still
    // calls TearDown, which therefore has to cope with no database at all.
    m_server = TestServer::fromEnvironment();
    if (!m_server) {
        if (qEnvironmentVariableIntValue("ZELT_TEST_REQUIRE_DB") == 1)
            FAIL() << "no test database server: run the suite through ./test";
        GTEST_SKIP() << "no test database server (run the suite through ./test)";
    }
    if (sharesDatabase()) {
        m_sharedTemplate = templateName();
        m_shared = &TestDatabase::shared(*m_server, m_sharedTemplate);
        // The transaction gets its id at once, so that the end of the test can
        // tell whether it is still the one that began here.
        Exec(QStringLiteral("begin"));
        m_transaction = Scalar(QStringLiteral("select pg_current_xact_id()::text"));
    } else {
        m_database = std::make_unique<TestDatabase>(*m_server, templateName());
    }
    // On a shared database this runs inside the transaction begun above, so the rollback removes
    // these tables and rows too.
    const QString schema = Schema();
    if (!schema.isEmpty())
        Exec(schema);
}

void DatabaseTest::TearDown()
{
    if (m_shared) {
        // A transaction aborted by an error the test expected last is still
        // the test's own.
        QSqlQuery q(db());
        // The id is NULL after a commit or rollback, and differs if a new transaction has got one,
        // so either way it does not match. In an aborted transaction the query fails with 25P02,
        // which is accepted.
        const bool same = q.exec(QStringLiteral("select pg_current_xact_id_if_assigned()::text"))
                              ? q.next() && q.value(0) == m_transaction
                              : q.lastError().nativeErrorCode() == QLatin1String("25P02");
        q.finish();
        // Runs whatever the check found, as the rollback also clears an aborted transaction, in
        // which the reset of the sequences would fail.
        QSqlQuery(db()).exec(QStringLiteral("rollback"));
        bool reset = true;
        try {
            m_shared->resetSequences();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            reset = false;
        }
        if (!same)
            ADD_FAILURE() << "the test ended the transaction of its shared database (a commit, a rollback or an "
                             "error it went on after): its fixture needs a database of its own";
        // The test's changes may have been committed, so the next test gets a new copy.
        if (!same || !reset)
            TestDatabase::discardShared(*m_server, m_sharedTemplate);
        m_shared = nullptr;
    }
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
    // No rows, one empty text and a failed query all give an empty string; only the failure is
    // also reported.
    return values.join(QLatin1Char(','));
}
