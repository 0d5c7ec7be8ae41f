// Version 111: the trade repository's documents of format 3.0 (document type
// REPOZIT2 and its questionnaire RPZTANK2), their tables, the rights routine
// p_add_rights, their categories and rights.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/Repozit2Format30.h"

ZELT_VERSION_STEP(111)
{
    SetSchemaVersion(QStringLiteral("111"), true);
    InstallRepozit2Format30();
}
