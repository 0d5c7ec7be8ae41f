#include "updatelib/UpdateContext.h"
#include "updatelib/VersionStep.h"
#include "updatelib/steps/JetStepHelpers.h"
#include "updatelib/steps/StepSupport.h"

// The sections of an account-opening order and the payment-request securities
// once more, over whatever an earlier run left.
ZELT_VERSION_STEP(5)
{
    SetSchemaVersion(QStringLiteral("5"), true);

    SetSectionAndPaymentSecuritySql();
}
