// Version 138.5: corporate-action instruction columns, the processing
// notifications table, and the registrar's transit code 5RESTR50 in the
// registrar's document categories.
#include "updatelib/VersionStep.h"

#include "updatelib/IsoNotificationSchemas.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(138, 5)
{
    SetSchemaVersion(QStringLiteral("138.5"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v138/UPDATE_4641.sql")));
    RegisterIsoNotificationSchema(23);
    LinkDocCategoryToDocTypeCode(QStringLiteral("edoMarvetRegDocFlow"), QStringLiteral("TRANZIT"), QStringLiteral("5RESTR50"));
    LinkDocCategoryToDocTypeCode(QStringLiteral("edoMarvetRegMessages"), QStringLiteral("TRANZIT"), QStringLiteral("5RESTR50"));
}
