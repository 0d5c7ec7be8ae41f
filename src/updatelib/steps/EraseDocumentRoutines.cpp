/*
 * Runs one script for the right and one for the procedures, independently of each other.
 */
#include "updatelib/steps/EraseDocumentRoutines.h"

#include "updatelib/UpdateContext.h"

void InstallEraseDocumentRight()
{
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v130/ERASEDOC.sql")));
}

void CreateEraseDocumentProcedures()
{
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v130/UPDATE_1680.sql")));
}
