// Version 111.1: repository messages keep to their documents, the CM093 code
// stored with Cyrillic letters is written in Latin ones, two dictionary names
// are spelt right.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/Repozit2Format30.h"

ZELT_VERSION_STEP(111, 1)
{
    SetSchemaVersion(QStringLiteral("111.1"), true);
    RepairRepozit2Format30();
}
