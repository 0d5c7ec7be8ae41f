// Version 111.5: the descriptor of a document also from the repository's
// questionnaires; the message and extract categories from the catalog.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategoryRefresh.h"

ZELT_VERSION_STEP(111, 5)
{
    SetSchemaVersion(QStringLiteral("111.5"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v111/UPDATE_111_5.sql")));
    RefreshDocCategoryFromCatalog(QStringLiteral("rpzMessages"));
    RefreshDocCategoryFromCatalog(QStringLiteral("rpzExtracts"));
}
