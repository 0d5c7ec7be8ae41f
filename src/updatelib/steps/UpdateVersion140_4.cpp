// Version 140.4: the trade repository's format 4.3.
#include "updatelib/VersionStep.h"

#include "updatelib/RepozitDocuments.h"
#include "updatelib/UpdateContext.h"

// Both registrations carry the numbers 42 and 257, so a change in one call must be repeated in the
// other.
ZELT_VERSION_STEP(140, 4)
{
    SetSchemaVersion(QStringLiteral("140.4"), true);
    RegisterXmlSchemaVersion(42, 41, QStringLiteral("REPOZIT2"), QStringLiteral("4.3"), 257);
    RegisterRepozitMessageSet7(42, 257, 1472);
}
