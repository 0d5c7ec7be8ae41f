// Version 109.4: every category of the catalog is written again.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategoryRefresh.h"

ZELT_VERSION_STEP(109, 4)
{
    SetSchemaVersion(QStringLiteral("109.4"), true);
    RefreshAllDocCategoriesFromCatalog();
}
