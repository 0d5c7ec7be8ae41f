// Version 150.2: order 170 of format 9 with its corrected XML select.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/Order170XmlSelect162.h"

ZELT_VERSION_STEP(150, 2)
{
    SetSchemaVersion(QStringLiteral("150.2"), true);
    SwitchOrder170ToXmlSelect162();
}
