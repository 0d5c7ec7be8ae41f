// Version 109.4: every category of the catalog is written again.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategoryRebuild.h"

ZELT_VERSION_STEP(109, 4)
{
    SetSchemaVersion(QStringLiteral("109.4"), true);
    RebuildAllCatalogCategories();
}
