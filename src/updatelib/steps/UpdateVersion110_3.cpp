// Version 110.3: the categories a user may see include the order folders
// when the user may see an order type.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategoryRefresh.h"
#include "updatelib/steps/ViewRebuild.h"

ZELT_VERSION_STEP(110, 3)
{
    SetSchemaVersion(QStringLiteral("110.3"), true);
    ReplaceViewKeepingDependents(QStringLiteral("v_users_doc_categories_rights"),
                                 LoadScriptResource(QStringLiteral("steps/v110/UPDATE_RM_957.sql")), false);
    RefreshDocCategoryFromCatalog(QStringLiteral("rpzDocs"));
}
