// Version 149.1: the form of the additional parameters again.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"

ZELT_VERSION_STEP(149, 1)
{
    SetSchemaVersion(QStringLiteral("149.1"), true);
    UpdateCatalogTemplateOrMarker(QStringLiteral("ADDINFORMS"), 1);
}
