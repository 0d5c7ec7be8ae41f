// Version 136.4: the print query of order 10 from the catalog again.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"

ZELT_VERSION_STEP(136, 4)
{
    SetSchemaVersion(QStringLiteral("136.4"), true);
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("report10_5"));
}
