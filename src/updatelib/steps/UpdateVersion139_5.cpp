// Version 139.5: the trade repository's format 4.2.
#include "updatelib/VersionStep.h"

#include "updatelib/RepozitDocuments.h"
#include "updatelib/UpdateContext.h"

// Schema version 41 and the message set share the numbers 41 and 211, and the message set is
// registered second, so change both calls together and keep their order.
ZELT_VERSION_STEP(139, 5)
{
    SetSchemaVersion(QStringLiteral("139.5"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v139/UPDATE_4620.sql")));
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v130/REPOZIT2_DICT_V3_6.sql")));
    RegisterXmlSchemaVersion(41, 40, QStringLiteral("REPOZIT2"), QStringLiteral("4.2"), 211);
    RegisterRepozitMessageSet7(41, 211, 1426);
}
