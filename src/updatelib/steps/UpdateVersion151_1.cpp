// Version 151.1: order 170 of format 9 with its corrected XML select.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/Order170XmlSelect162.h"

ZELT_VERSION_STEP(151, 1)
{
    SetSchemaVersion(QStringLiteral("151.1"), true);
    SwitchOrder170ToXmlSelect162();
}
