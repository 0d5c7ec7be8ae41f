// Version 107: a certificate is keyed by its key id and owner, and certificates
// and revocation lists name their crypto algorithm.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CheckProcedures.h"

ZELT_VERSION_STEP(107)
{
    SetSchemaVersion(QStringLiteral("107"), true);
    RunCheckProcedureScript();
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v107/UPDATE_1610.sql")));
    // Key ids take 16 characters; a longer one makes the change fail rather
    // than being cut.
    SetNVarCharColumnLength(QStringLiteral("certificates"), QStringLiteral("key_id"), 16, true);
    SetNVarCharColumnLength(QStringLiteral("certificates"), QStringLiteral("key_id"), 16, false);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v107/UPDATE_1610_KEY.sql")));
}
