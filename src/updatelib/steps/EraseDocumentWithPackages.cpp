/*
 * Creates the later erase procedure by running its bundled script.
 */
#include "updatelib/steps/EraseDocumentWithPackages.h"

#include "updatelib/UpdateContext.h"

void CreateEraseDocumentWithPackages()
{
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v145/FIX_320186.sql")));
}
