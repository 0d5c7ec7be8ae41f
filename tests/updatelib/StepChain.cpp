#include "StepChain.h"

#include "updatelib/UpdateContext.h"

QString StepChainTest::templateName() const
{
    return ChainTemplate(server(), chainVersion());
}

void StepChainTest::RunStep(void (*step)())
{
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
