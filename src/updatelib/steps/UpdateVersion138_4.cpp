// Version 138.4: the ISO 20022 order types lose their edit-window pages.
#include "updatelib/VersionStep.h"

#include "updatelib/IsoNotificationSchemas.h"
#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(138, 4)
{
    SetSchemaVersion(QStringLiteral("138.4"), true);
    DeleteIsoOrderViews();
}
