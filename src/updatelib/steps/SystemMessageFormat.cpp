/*
 * Runs the table script first and then the procedure script, both from steps/v142.
 */
#include "updatelib/steps/SystemMessageFormat.h"

#include "updatelib/UpdateContext.h"

void InstallSystemMessageFormat()
{
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v142/UPDATE_3079_TABLE.sql")));
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v142/UPDATE_3079_PROCEDURE.sql")));
}
