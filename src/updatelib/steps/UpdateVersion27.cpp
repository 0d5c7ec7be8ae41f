// Version 27: the report text of order 36 in its second format.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(27)
{
    SetSchemaVersion(QStringLiteral("27"), true);
    // The new report select of order 36 (its fields with the names of the
    // depository, counterparty, deponent and registrar) is written together
    // with the order's print form; until then the text stored by version 17
    // stays as it is rather than being replaced by a marker.
}
