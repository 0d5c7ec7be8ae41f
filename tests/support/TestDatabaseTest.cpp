// The fixture every database test stands on: a fresh, private database per
// test, with the case-insensitive text type the schema relies on.
#include "TestDatabase.h"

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

} // namespace
