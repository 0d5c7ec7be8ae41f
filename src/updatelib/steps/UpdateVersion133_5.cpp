// Version 133.5: four repository formats are no longer offered for new documents.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"

ZELT_VERSION_STEP(133, 5)
{
    SetSchemaVersion(QStringLiteral("133.5"), true);
    ExecuteStatement(QStringLiteral("update order_descriptors set isactive = %1 where order_desc_id in (843, 844, 847, 848)")
                         .arg(FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), false)));
}
