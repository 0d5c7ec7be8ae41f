// Version 125: repository schema 3.4 with the document versions of its
// messages, and the repository's dictionary table made again for it.
#include "updatelib/VersionStep.h"

#include "updatelib/RepozitDocuments.h"
#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(125)
{
    SetSchemaVersion(QStringLiteral("125"), true);
    RegisterXmlSchemaVersion(35, 34, QStringLiteral("REPOZIT2"), QStringLiteral("3.4"), 204);
    RegisterRepozitMessageSet1(35, 204, 1169);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v111/UPDATE_2180_DICTS_2.sql")));
}
