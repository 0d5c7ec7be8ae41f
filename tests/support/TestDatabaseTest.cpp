// The fixture every database test stands on: a fresh, private database per
// test, with the case-insensitive text type the schema relies on.
#include "TestDatabase.h"

#include <gtest/gtest-spi.h>

#include <QSqlQuery>
#include <QVariant>

namespace {

class FreshDatabase : public DatabaseTest {};

QVariant scalar(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    EXPECT_TRUE(q.next());
    return q.value(0);
}

TEST_F(FreshDatabase, StartsEmptyAndPrivate)
{
    EXPECT_EQ(scalar(db(), QStringLiteral("select current_database()")).toString(), database().name());
    EXPECT_EQ(scalar(db(), QStringLiteral(
        "select count(*) from information_schema.tables where table_schema = 'public'")).toInt(), 0);
}

TEST_F(FreshDatabase, CitextComparesCyrillicWithoutCase)
{
    EXPECT_TRUE(scalar(db(), QStringLiteral("select 'Счёт'::citext = 'СЧЁТ'::citext")).toBool());
}

TEST_F(FreshDatabase, ChangesStayInTheirOwnDatabase)
{
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("create table marker (id int)")));
    TestDatabase other(server());
    EXPECT_EQ(scalar(other.connection(), QStringLiteral(
        "select count(*) from information_schema.tables where table_name = 'marker'")).toInt(), 0);
}

TEST_F(FreshDatabase, DerivedTemplateIsBuiltOnce)
{
    const QString name = QStringLiteral("zelt_fixture_probe");
    int builds = 0;
    auto build = [&](QSqlDatabase& d) {
        ++builds;
        QSqlQuery q(d);
        ASSERT_TRUE(q.exec(QStringLiteral("create table probe (v int)")));
        ASSERT_TRUE(q.exec(QStringLiteral("insert into probe values (7)")));
    };
    TestDatabase::ensureTemplate(server(), name, build);
    TestDatabase::ensureTemplate(server(), name, build);
    EXPECT_LE(builds, 1); // another process of the run may have built it already
    TestDatabase copy(server(), name);
    EXPECT_EQ(scalar(copy.connection(), QStringLiteral("select v from probe")).toInt(), 7);
}

// Tests that say they share their database run one after another on one
// database of the program, each in a transaction rolled back at its end.
class SharedDatabase : public DatabaseTest
{
protected:
    bool sharesDatabase() const override { return true; }
    QString Schema() const override { return QStringLiteral("create table marker (id int); insert into marker values (1)"); }

    static QString& firstDatabase()
    {
        static QString name;
        return name;
    }
};

TEST_F(SharedDatabase, SeesItsOwnRowsOnly)
{
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from marker")).toInt(), 1);
    Exec(QStringLiteral("insert into marker values (2)"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from marker")).toInt(), 2);
    if (firstDatabase().isEmpty())
        firstDatabase() = database().name();
    EXPECT_EQ(database().name(), firstDatabase());
    EXPECT_TRUE(database().isShared());
}

TEST_F(SharedDatabase, FindsNothingOfTheTestBefore)
{
    // Schema made the table again: the one of the test before is gone.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from marker")).toInt(), 1);
    if (firstDatabase().isEmpty())
        firstDatabase() = database().name();
    EXPECT_EQ(database().name(), firstDatabase());
}

TEST_F(SharedDatabase, HasNoOtherSession)
{
    EXPECT_THROW(database().openAnother(QStringLiteral("other_session")), std::logic_error);
}

TEST_F(SharedDatabase, MayEndOnAnErrorItExpected)
{
    QSqlQuery q(db());
    EXPECT_FALSE(q.exec(QStringLiteral("select * from no_such_table")));
}

// Sequences are not rolled back with the transaction: they are set back, so
// that no test sees the numbers another one took.
class SharedSequence : public DatabaseTest
{
protected:
    bool sharesDatabase() const override { return true; }
    QString templateName() const override
    {
        const QString name = QStringLiteral("zelt_fixture_sequence");
        TestDatabase::ensureTemplate(server(), name, [](QSqlDatabase& d) {
            ASSERT_TRUE(QSqlQuery(d).exec(QStringLiteral("create sequence counter")));
        });
        return name;
    }
};

TEST_F(SharedSequence, StartsAtOne)
{
    EXPECT_EQ(Scalar(QStringLiteral("select nextval('counter')")).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select nextval('counter')")).toInt(), 2);
}

TEST_F(SharedSequence, StartsAtOneAfterAnotherTest)
{
    EXPECT_EQ(Scalar(QStringLiteral("select nextval('counter')")).toInt(), 1);
}

// A test that commits on the shared database fails, and the next test gets a
// fresh one.
class SharedDatabaseCommitted : public SharedDatabase
{
protected:
    void TearDown() override
    {
        const QString name = database().name();
        EXPECT_NONFATAL_FAILURE(SharedDatabase::TearDown(), "ended the transaction");
        EXPECT_FALSE(TestDatabase::exists(server(), name));
    }
};

TEST_F(SharedDatabaseCommitted, FailsAndLeavesNoTrace)
{
    Exec(QStringLiteral("commit"));
}

} // namespace
