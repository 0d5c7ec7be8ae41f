// Version 152.1: the copy select of format 13 of order 36 again.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"

ZELT_VERSION_STEP(152, 1)
{
    SetSchemaVersion(QStringLiteral("152.1"), true);
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("copy36_v13"));
}
