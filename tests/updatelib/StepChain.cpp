#include "StepChain.h"

#include "updatelib/ColumnCatalogCache.h"
#include "updatelib/UpdateContext.h"

QString StepChainTest::templateName() const
{
    return ChainTemplate(server(), chainVersion());
}

void StepChainTest::RunStep(void (*step)())
{
    // A test changes the schema behind the run (Exec) between its steps, which
    // a run never does: what the schema probes kept is no longer sure.
    ForgetAllColumns();
    BeginUpdateTransaction();
    try {
        step();
    } catch (...) {
        RollbackUpdateTransaction();
        throw;
    }
    CommitUpdateTransaction();
}

QString StepChainTest::storedVersion() const
{
    return valueDirect(db(), QStringLiteral("select VarValue from control where systemid = 'SYS' and varname = 'SCHEMA_VERSION'"))
        .toString();
}
