// Version 64: the report text of the owner list's second DBF table from the
// statement catalog.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"

ZELT_VERSION_STEP(64)
{
    SetSchemaVersion(QStringLiteral("64"), true);
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("rep62_2_v1"));
}
