// Version 128.6: the XML and print texts of order 07 once more.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"

ZELT_VERSION_STEP(128, 6)
{
    SetSchemaVersion(QStringLiteral("128.6"), true);
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("xml07_5"));
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("report07_v5"));
}
