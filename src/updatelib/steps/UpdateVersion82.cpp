// Version 82: the print-form statement of order 40's third format.
#include "updatelib/VersionStep.h"

#include "CatalogStatementOrMarker.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"

ZELT_VERSION_STEP(82)
{
    SetSchemaVersion(QStringLiteral("82"), true);
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("report40_3"));
}
