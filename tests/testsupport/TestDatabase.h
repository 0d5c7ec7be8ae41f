#pragma once

#include <gtest/gtest.h>

#include <QSqlDatabase>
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
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // The database's name on the server.
    QString name() const { return m_name; }
    // The test's main connection to it.
    QSqlDatabase connection() const;
    // A further connection to the same database (another session), opened.
    QSqlDatabase openAnother(const QString& connectionName) const;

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
    mutable std::vector<QString> m_others;
};

// Fixture for tests that need a database: each test gets a fresh one. Without
// a test cluster the test is skipped, unless ZELT_TEST_REQUIRE_DB=1 (as ./test
// sets it), where that is a failure.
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

    QSqlDatabase db() const { return m_database->connection(); }

    // Runs a statement (or several) on the test's connection, outside the code under test.
    void Exec(const QString& sql) const;
    // The first value of the first row (NULL: an invalid QVariant); a failure or no row fails the test.
    QVariant Scalar(const QString& sql) const { return Scalar(db(), sql); }
    // The first column of every row, joined by ",", NULL written as "NULL".
    QString Column(const QString& sql) const;
    TestDatabase& database() { return *m_database; }
    const TestServer& server() const { return *m_server; }

private:
    std::optional<TestServer> m_server;
    std::unique_ptr<TestDatabase> m_database;
};
