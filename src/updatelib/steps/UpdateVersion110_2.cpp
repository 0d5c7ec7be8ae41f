// Version 110.2: the rights tables get their keys back, document types move
// between categories, certificate and signature columns widen and the status
// history shows read marks.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategoryRefresh.h"
#include "updatelib/steps/ViewRebuild.h"

ZELT_VERSION_STEP(110, 2)
{
    SetSchemaVersion(QStringLiteral("110.2"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v110/UPDATE_110_2.sql")));
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v109/v_order_type_codes.sql")));

    RefreshDocCategoriesFromCatalog(
        {"kvbCorpActions", "kvbCorpListReports", "kvbOrders", "KVBDocFlow", "rpzRegistryContracts"});

    // Certificate subjects, key ids and the log's fifth parameter take up to
    // 2000 characters; a column already that wide is left alone. The key of
    // the signature keys under its old name goes first, as the wide column
    // is no key column any more.
    SetNVarCharColumnLength(QStringLiteral("certificates"), QStringLiteral("subj"), 2000, true);
    ExecuteStatement(QStringLiteral("alter table sig_keys drop constraint if exists sig_keys$PrimaryKey"));
    SetNVarCharColumnLength(QStringLiteral("sig_keys"), QStringLiteral("key_id"), 2000, true);
    SetNVarCharColumnLength(QStringLiteral("imp_files_signs"), QStringLiteral("key_id"), 2000, true);
    SetNVarCharColumnLength(QStringLiteral("s_change_log"), QStringLiteral("p5"), 2000, true);

    ReplaceViewKeepingDependents(QStringLiteral("v_ui_doc_status_history"),
                                 LoadScriptResource(QStringLiteral("steps/v110/UPDATE_RM_943.sql")), false);
}
