// Version 141.1: order 62's register form prints through its own and the
// common print form.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/DescriptorLinkRows.h"

ZELT_VERSION_STEP(141, 1)
{
    SetSchemaVersion(QStringLiteral("141.1"), true);
    ActivatePrintFormLink(503, 162);
    ActivatePrintFormLink(503, 195);
}
