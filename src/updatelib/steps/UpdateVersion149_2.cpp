// Version 149.2: the form of the additional parameters and the XML selects of
// format 12 of orders 35 and 36 again.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"

ZELT_VERSION_STEP(149, 2)
{
    SetSchemaVersion(QStringLiteral("149.2"), true);
    UpdateCatalogTemplateOrMarker(QStringLiteral("ADDINFORMS"), 1);
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("xml35_v12"));
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("xml36_v13"));
}
