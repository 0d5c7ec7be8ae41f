// Version 139.7: the repository's questionnaire (descriptor 817) gets its
// pages back.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RegistrationSetSupport.h"

ZELT_VERSION_STEP(139, 7)
{
    SetSchemaVersion(QStringLiteral("139.7"), true);
    AddOrderPage(817, QStringLiteral("rpz2_anketa"), 0);
    AddOrderPage(817, QStringLiteral("rpz2_docs"), 10);
    AddOrderPage(817, QStringLiteral("history"), 20);
}
