// Version 136.3: the source XML of the ISO orders. The meeting instructions
// and corporate-action instructions get their files related as "SRC_XML"
// (the signed file stays "ORDER_XML"), and the meeting instructions that have
// none are written from their tables.
#include "updatelib/VersionStep.h"

#include "updatelib/IsoNotificationSchemas.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/Update_TZ3869.h"
#include "updatelib/steps/StepSupport.h"
#include "updatelib/steps/VersionStepRows.h"

ZELT_VERSION_STEP(136, 3)
{
    SetSchemaVersion(QStringLiteral("136.3"), true);
    RunStepScript(QStringLiteral("v136/UPDATE_4373.sql"));
    WidenColumnNullable(QStringLiteral("meeting_notifications"), QStringLiteral("reference"), 35);
    RegisterIsoNotificationSchema(23);
    RunStepScript(QStringLiteral("v136/SOURCE_XML_RELATIONS.sql"));
    RunStepScript(QStringLiteral("v136/FIX_MEETING_NOTIFICATIONS_ISSUER.sql"));
    ConvertMeetingInstructionsToSourceXml();
}
