// Version 109: categories are known by the codes of the statement catalog,
// actions form a tree, and rights are given on document types and codes and
// on categories, to users and to the predefined groups.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"
#include "updatelib/steps/CatalogCategoryRefresh.h"
#include "updatelib/steps/ViewRebuild.h"

ZELT_VERSION_STEP(109)
{
    SetSchemaVersion(QStringLiteral("109"), true);
    ExecuteInsertOrUpdate(QStringLiteral("insert into help_files (help_id) values ('HELP_PERM')"), QString());
    AddColumn(QStringLiteral("doc_categories"), QStringLiteral("code citext null"));
    // Only while the categories still hang on their parents' ids.
    SQLStatements().UpdateDocCategoryCodeColumnByCaption();
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v109/UPDATE_2126.sql")));
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v109/v_order_type_codes.sql")));
    ReplaceViewKeepingDependents(QStringLiteral("q_corp_acts"),
                                 LoadScriptResource(QStringLiteral("steps/v109/q_corp_acts.sql")), false);

    RefreshAllDocCategoriesFromCatalog();
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v109/category_kinds.sql")));

    // Categories the catalog does not know go with their columns and filters.
    // Rights or type links that still point at one make the step fail rather
    // than lose them unseen.
    ExecuteStatement(QStringLiteral("delete from doc_filters where doc_category in "
                                    "(select doc_category_id from doc_categories where code is null)"));
    ExecuteStatement(QStringLiteral("delete from doc_list_columns where doc_category_id in "
                                    "(select doc_category_id from doc_categories where code is null)"));
    ExecuteStatement(QStringLiteral("delete from doc_categories where code is null"));
    if (ColumnExists(QStringLiteral("doc_categories"), QStringLiteral("code")))
        ExecuteStatement(QStringLiteral("alter table doc_categories alter column code set not null"));
}
