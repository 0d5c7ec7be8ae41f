#include "CheckProcedures.h"

#include "updatelib/UpdateContext.h"

void RunCheckProcedureScript()
{
    RunUpdateScript(QStringLiteral("CREATE_CHECK_PROCEDURE"));
}

void RunUpdateScript(const QString& name)
{
    ExecuteScript(LoadScriptResource(QStringLiteral("scripts/") + name));
}
