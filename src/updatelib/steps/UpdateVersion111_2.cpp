// Version 111.2: the work of versions 111 and 111.1 again.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/Repozit2Format30.h"

ZELT_VERSION_STEP(111, 2)
{
    SetSchemaVersion(QStringLiteral("111.2"), true);
    InstallRepozit2Format30();
    RepairRepozit2Format30();
}
