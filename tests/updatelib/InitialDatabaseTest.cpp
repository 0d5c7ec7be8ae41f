#include "UpdateTestSupport.h"

#include "updatelib/InitialDatabase.h"
#include "updatelib/UpdateContext.h"

#include <gtest/gtest.h>

namespace {

using InitialDatabaseTest = DatabaseTest;

TEST_F(InitialDatabaseTest, CreatesControlAtVersionOneOnce)
{
    EXPECT_TRUE(CreateInitialDatabase(db()));
    EXPECT_FALSE(UpdateContextActive());
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select VarValue from control where systemid = 'SYS' and varname = 'SCHEMA_VERSION'"))
                  .toString(),
              QStringLiteral("1"));
    execDirect(db(), QStringLiteral("insert into control (systemid, varname, VarValue) values ('SYS', 'OWN_CODE', 'x')"));
    EXPECT_FALSE(CreateInitialDatabase(db()));
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select count(*) from control")).toInt(), 2);
}

TEST_F(InitialDatabaseTest, ControlKeysCompareWithoutRegardToCase)
{
    ASSERT_TRUE(CreateInitialDatabase(db()));
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select VarValue from control where systemid = 'sys' and varname = 'Schema_Version'"))
                  .toString(),
              QStringLiteral("1"));
    QSqlQuery q(db());
    EXPECT_FALSE(q.exec(QStringLiteral("insert into control (systemid, varname) values ('Sys', 'schema_version')")));
    EXPECT_EQ(q.lastError().nativeErrorCode(), QStringLiteral("23505"));
    execDirect(db(), QStringLiteral("insert into control (systemid, varname, VarValue) values ('ЦБ', 'ПАРАМЕТР', 'да')"));
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select VarValue from control where systemid = 'цб' and varname = 'параметр'"))
                  .toString(),
              QStringLiteral("да"));
}

TEST_F(InitialDatabaseTest, LeavesAnExistingControlTableAlone)
{
    execDirect(db(), QStringLiteral("create table control (systemid varchar(10), varname varchar(40))"));
    EXPECT_FALSE(CreateInitialDatabase(db()));
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select count(*) from control")).toInt(), 0);
}

} // namespace
