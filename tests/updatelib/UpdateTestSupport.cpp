/*
 * Builds and takes down the database state that the update tests start from, one fixture with the
 * update context open and one with the initial schema, and reaches the database directly to set or
 * read what the steps leave.
 */
#include "UpdateTestSupport.h"

#include "updatelib/InitialDatabase.h"
#include "updatelib/UpdateContext.h"

void UpdateContextFixture::SetUp()
{
    DatabaseTest::SetUp();
    // The base SetUp can skip or fail without leaving this function, so the state is tested before
    // the connection is used.
    if (IsSkipped() || HasFatalFailure())
        return;
    InitUpdateContext(db());
    SetUpdateProtocolSink([this](const QString& line) { protocol << line; });
}

void UpdateContextFixture::TearDown()
{
    // SetUp may have returned early, or the test may have closed the context already.
    if (UpdateContextActive()) {
        RollbackUpdateTransaction();
        DoneUpdateContext();
    }
    // The sink holds this, so it must go before the fixture does.
    SetUpdateProtocolSink({});
    DatabaseTest::TearDown();
}

void VersionStepsFixture::SetUp()
{
    DatabaseTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(CreateInitialDatabase(db()));
    execDirect(db(), QStringLiteral("create table fake_steps (id serial primary key, version text)"));
}

void VersionStepsFixture::setStoredVersion(const QString& version) const
{
    execDirect(db(), QStringLiteral("update control set VarValue = '%1' where systemid = 'SYS' and varname = 'SCHEMA_VERSION'")
                         .arg(version));
}

QString VersionStepsFixture::storedVersion() const
{
    return valueDirect(db(), QStringLiteral("select VarValue from control where systemid = 'SYS' and varname = 'SCHEMA_VERSION'"))
        .toString();
}

QStringList VersionStepsFixture::stepsRun() const
{
    return columnDirect(db(), QStringLiteral("select version from fake_steps order by id"));
}

void VersionStepsFixture::clearStepsRun() const
{
    execDirect(db(), QStringLiteral("delete from fake_steps"));
}
