#pragma once

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Where the test cluster listens, as ./test exports it.
struct TestServer
{
    QString host; // socket folder
    int port = 0;
    QString user;

    // The server named by ZELT_TEST_PGHOST / ZELT_TEST_PGPORT / ZELT_TEST_PGUSER, if any.
    static std::optional<TestServer> fromEnvironment();
    // A new connection to one database of the server, opened; throws when it cannot open.
    QSqlDatabase open(const QString& connectionName, const QString& database) const;
};

// One fresh database for one test, copied from a template and dropped afterwards.
class TestDatabase
{
public:
    // The base template: an empty database with the extensions the schema uses.
    static const QString BaseTemplate;

    explicit TestDatabase(const TestServer& server, const QString& templateName = BaseTemplate);
    // The database of the program shared by the tests that run in a rolled-back
    // transaction on the template, made on first use; its connection is left
    // with no transaction open. It lives until ReleaseProcessDatabases.
    static TestDatabase& shared(const TestServer& server, const QString& templateName);
    // Drops the shared databases and closes the program's connections to the
    // maintenance databases; the test main calls it when the tests have run.
    static void ReleaseProcessDatabases();
    // Drops the shared database of the template (a test left it changed); the
    // next test that asks for it gets a fresh one.
    static void discardShared(const TestServer& server, const QString& templateName);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // The database's name on the server.
    QString name() const { return m_name; }
    // The test's main connection to it.
    QSqlDatabase connection() const;
    // A further connection to the same database (another session), opened.
    // A shared database has none: its test's rows are only seen by its own
    // transaction.
    QSqlDatabase openAnother(const QString& connectionName) const;
    // True for a shared database (see shared).
    bool isShared() const { return m_shared; }
    // Sets the sequences of a shared database back to where they stood when
    // it was made (a rolled-back transaction leaves them advanced).
    void resetSequences();

    // True when the server has a database of that name.
    static bool exists(const TestServer& server, const QString& name);
    // The names of the server's databases.
    static QStringList databaseNames(const TestServer& server);

    // Makes sure the template exists, building it once per test run: the first
    // caller runs build on a copy of the source template (the base template when
    // none is named, which must exist already otherwise) and publishes it under
    // the name; concurrent callers in other processes wait for it.
    static void ensureTemplate(const TestServer& server, const QString& templateName,
                               const std::function<void(QSqlDatabase&)>& build,
                               const QString& sourceTemplate = {});

private:
    TestServer m_server;
    QString m_name;
    QString m_connectionName;
    bool m_shared = false;
    QString m_sequenceReset;
    mutable std::vector<QString> m_others;
};

// Fixture for tests that need a database: each test gets a fresh one, or, for a
// fixture that says it shares its database, a transaction on the program's
// shared copy of the template, rolled back at the end. Without a test cluster
// the test is skipped, unless ZELT_TEST_REQUIRE_DB=1 (as ./test sets it), where
// that is a failure.
class DatabaseTest : public ::testing::Test
{
public:
    // The first value of the first row on a given connection; a failure or no row fails the test.
    static QVariant Scalar(const QSqlDatabase& connection, const QString& sql);

protected:
    void SetUp() override;
    void TearDown() override;
    // Template to copy; a fixture for a later schema version overrides it.
    virtual QString templateName() const { return TestDatabase::BaseTemplate; }
    // Statements run on the fresh database at the end of SetUp, before a derived
    // fixture's own set-up; a fixture whose preparation is only its tables and
    // rows overrides it (empty: nothing runs).
    virtual QString Schema() const { return {}; }
    // True for a fixture whose tests only read, or whose writes are undone by
    // rolling them back: each of its tests then runs inside one transaction on
    // a database its program shares with the other such tests of its template,
    // rolled back when the test ends, which costs the server far less than a
    // copy of its own. Such a test opens no other session and runs no code that
    // ends the transaction (a commit, a rollback, an error it goes on after);
    // sequences are not rolled back. A test that ends the transaction fails.
    virtual bool sharesDatabase() const { return false; }

    QSqlDatabase db() const { return m_shared ? m_shared->connection() : m_database->connection(); }

    // Runs a statement (or several) on the test's connection, outside the code under test.
    void Exec(const QString& sql) const;
    // The first value of the first row (NULL: an invalid QVariant); a failure or no row fails the test.
    QVariant Scalar(const QString& sql) const { return Scalar(db(), sql); }
    // The first column of every row, joined by ",", NULL written as "NULL".
    QString Column(const QString& sql) const;
    TestDatabase& database() { return m_shared ? *m_shared : *m_database; }
    const TestServer& server() const { return *m_server; }

private:
    std::optional<TestServer> m_server;
    std::unique_ptr<TestDatabase> m_database; // the test's own database
    TestDatabase* m_shared = nullptr;          // or the shared one
    QString m_sharedTemplate;
    QVariant m_transaction;                    // the shared database's transaction
};
