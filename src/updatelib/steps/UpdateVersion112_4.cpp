// Version 112.4: the repository's message category from the catalog.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategoryRefresh.h"

ZELT_VERSION_STEP(112, 4)
{
    SetSchemaVersion(QStringLiteral("112.4"), true);
    RefreshDocCategoryFromCatalog(QStringLiteral("rpzMessages"));
}
