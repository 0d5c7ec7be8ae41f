// Version 113.4: the description of a repository message, the repository's
// patterns as a category, the event models' short names, and the processing
// status advice (descriptor 411) of format FCDR_13_01 with its pages and form.
#include "updatelib/VersionStep.h"

#include "updatelib/RepozitDocuments.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategoryRefresh.h"
#include "updatelib/steps/Fcdr1301Pages.h"
#include "updatelib/steps/StepSupport.h"

// Reruns the dictionary script, applies a second script and refreshes five categories, then adds
// the pattern document type and the event names. Last, it gives version 230 of descriptor 411 its
// pages and swaps its print form.
ZELT_VERSION_STEP(113, 4)
{
    SetSchemaVersion(QStringLiteral("113.4"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v111/UPDATE_2180_DICTS_2.sql")));
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v113/UPDATE_Z2181_2.sql")));
    RefreshDocCategoriesFromCatalog({"rpzRegistryContracts", "rpzDocs", "rpzMessages", "rpzExtracts", "rpzPatterns"});
    // Insert and update carry the same values, so a row that already exists ends up equal to a new
    // one.
    ExecuteInsertOrUpdate(QStringLiteral("insert into doc_types (doc_type, description, filtered) values ('RPZ2PTRN', %1, 1)")
                              .arg(StepLiteral("Шаблон документа в Репозитарий")),
                          QStringLiteral("update doc_types set description = %1, filtered = 1 where doc_type = 'RPZ2PTRN'")
                              .arg(StepLiteral("Шаблон документа в Репозитарий")));
    // The codes are distinct but the names are not: three of the five share one name, so a name
    // does not identify an event.
    const std::pair<const char*, const char*> events[] = {
        {"trade", "Регистрация"},
        {"amendment", "Изменение условий"},
        {"kvbext:masterAgreementTermination", "Дерегистрация"},
        {"kvbext:transfersAndExecution", "Регистрация"},
        {"kvbext:executionStatus", "Регистрация"},
    };
    for (const auto& [code, name] : events)
        AddRepozitEventsModel(QString::fromLatin1(code), QString::fromUtf8(name));
    // 230 is the version that step 112 assigned to descriptor 411 in its range table; the two
    // numbers have to agree.
    CopySchema17PagesToVersion(411, 230, QString(), QString());
    // Step 112 linked this version to form 104. The delete names no form, so it clears whatever
    // links the version has, and the insert then leaves form 106 as its single link. Reversed, the
    // two statements would remove the new link.
    ExecuteStatement(QStringLiteral("delete from rpt_rel_od where order_desc_id = 411 and doc_version_id = 230"));
    ExecuteStatement(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive, doc_version_id) "
                                    "values (411, 106, 'Y', 230)"));
}
