// Version 111.4: the registry of contracts from the catalog, and the statement
// request and report of the repository registered again.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategoryRefresh.h"
#include "updatelib/steps/Repozit2Format30.h"

ZELT_VERSION_STEP(111, 4)
{
    SetSchemaVersion(QStringLiteral("111.4"), true);
    RefreshDocCategoryFromCatalog(QStringLiteral("rpzRegistryContracts"));
    RegisterRepozit2Format30Message(QStringLiteral("RM004"));
    RegisterRepozit2Format30Message(QStringLiteral("CM004"));
}
