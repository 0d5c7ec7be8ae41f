// Version 117.3: the registration date of repository questionnaires, and the
// category of the registry's contracts refreshed.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategoryRefresh.h"

ZELT_VERSION_STEP(117, 3)
{
    SetSchemaVersion(QStringLiteral("117.3"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v117/UPDATE_DB_1173.sql")));
    RefreshDocCategoryFromCatalog(QStringLiteral("rpzRegistryContracts"));
}
