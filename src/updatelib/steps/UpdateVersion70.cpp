// Version 70: longer client codes of order 36, and the consent notice once more.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/ConsentNoticeRegistration.h"

ZELT_VERSION_STEP(70)
{
    SetSchemaVersion(QStringLiteral("70"), true);
    SetNVarCharColumnLength(QStringLiteral("order36"), QStringLiteral("CLIENT_COD"), 25, true);
    RegisterConsentNotice();
}
