// Version 149.4: the print selects of format 12 of orders 35 and 36 again.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"

ZELT_VERSION_STEP(149, 4)
{
    SetSchemaVersion(QStringLiteral("149.4"), true);
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("report35_v12"));
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("report36_v13"));
}
