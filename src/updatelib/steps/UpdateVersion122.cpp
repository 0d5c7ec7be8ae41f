// Version 122: the FATCA questionnaire and its receipt as transit documents,
// with their tables and numbering counter, and the views and the procedure
// through which the workstation learns the rights of the connected user.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategoryRefresh.h"
#include "updatelib/steps/StepRowPatterns.h"
#include "updatelib/steps/ViewRebuild.h"

#include <QStringList>

#include <utility>

namespace {


// The questionnaire is descriptor 611 and its receipt 612. Both get a code, a descriptor, rights
// and a category link, while the XML template and the pages are set here for 611 alone.
void fatcaQuestionnaires()
{
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v122/UPDATE_3059.sql")));
    AddOrderCodeRow(QStringLiteral("FATCA"), QStringLiteral("Анкета FATCA"), QStringLiteral("TRANZIT"), 0, 0, 0, false);
    AddOrderCodeRow(QStringLiteral("FAINF"), QStringLiteral("Квитанция об обработке анкеты FATCA"),
                    QStringLiteral("TRANZIT"), 0, 0, 0, false);
    DeleteOrderDescriptorSettings(611);
    AddRepozitStyleDescriptor(611, QStringLiteral("FATCA"), QStringLiteral(""), false);
    AddRepozitStyleDescriptor(612, QStringLiteral("FAINF"), QStringLiteral(""), false);
    AddXmlTemplateRow(QStringLiteral("Batch_FATCA"), QStringLiteral("null"), 1, QStringLiteral("1"));
    // The template row has to be there first, because the binding looks it up by its name and
    // format text.
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("Batch_FATCA"), QStringLiteral("1"), 611);
    // The receipt's page trz_FAINF is page 2 of the questionnaire's own descriptor, next to its
    // history and files.
    const std::pair<const char*, int> pages[] = {{"trz_FATCA", 0}, {"history", 1}, {"trz_FAINF", 2}, {"filefiles", 3}};
    for (const auto& [uid, number] : pages)
        AddOrderViewRow(611, QString::fromLatin1(uid), number, -1);
    for (const char* type : {"FATCA", "FAINF"}) {
        AddDocTypeCode(QStringLiteral("TRANZIT"), QString::fromLatin1(type));
        GrantDocTypeCodeToGroups(QStringLiteral("TRANZIT"), QString::fromLatin1(type), StandardRightsGroups());
    }
    // Refreshed ahead of the loop below, which links both codes to this category.
    RefreshDocCategoryFromCatalog(QStringLiteral("kvbFATCA"));
    for (const char* type : {"FATCA", "FAINF"})
        LinkDocCategoryToDocTypeCode(QStringLiteral("kvbFATCA"), QStringLiteral("TRANZIT"), QString::fromLatin1(type));
    RefreshDocCategoryFromCatalog(QStringLiteral("KVBDocFlow"));
    AddCounterRow(QStringLiteral("FATCA_NUM"), QStringLiteral("N"), QStringLiteral("Нумератор анкет FATCA"),
                  QStringLiteral("3"), false);
}

// The active user of the connection (see UPDATE_FixUserRights) and the groups
// the user belongs to.
const char kCurrentUser[] =
    "select u.user_id from s_users u where u.user_status = 'A' and u.user_code = "
    "(select case when strpos(n, E'\\\\') > 0 then substr(n, strpos(n, E'\\\\') + 1) else n end "
    "from (select f_current_user_code()::text as n) login)";

// Both views hold the user query as text, so the user is worked out at each select and not during
// the update. The script runs first: PostgreSQL resolves f_current_user_code when a view is
// created, so the function must exist by then.
void userRights()
{
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v122/UPDATE_FixUserRights.sql")));
    // The query cuts the login after its first backslash: for DOMAIN\clerk strpos gives 7 and
    // substr starts at 8, which leaves clerk. A login without a backslash is compared whole. If no
    // user with status 'A' matches, the query is empty and the views find no rights.
    const QString currentUser = QString::fromLatin1(kCurrentUser);
    const QString groups = QStringLiteral("select g.group_id from s_group_members gm join s_groups g on g.group_id = "
                                          "gm.group_id where gm.user_id in (%1)")
                               .arg(currentUser);
    // A right counts whether it is given to the user or to one of the user's groups. The distinct
    // keeps a type held in both ways from appearing twice.
    RebuildView(QStringLiteral("v_users_doc_rights"),
                QStringLiteral("create view v_users_doc_rights as select distinct r.doc_type, r.order_type_id "
                               "from doc_type_code_reference r join s_users_doc_rights ur on ur.doc_type_code_rec_id = "
                               "r.rec_id where ur.user_id in (%1) or ur.group_id in (%2)")
                    .arg(currentUser, groups),
                true);
    // True when the user holds a right to at least one code of the document type, whichever order
    // type it is.
    const QString hasRight = QStringLiteral("exists (select 1 from s_users_doc_rights ur join doc_type_code_reference r on "
                                            "r.rec_id = ur.doc_type_code_rec_id where r.doc_type = '%1' and "
                                            "(ur.user_id in (%2) or ur.group_id in (%3)))");
    // The first part returns categories granted directly or through a group. The second adds
    // built-in categories that follow from document rights: a right to any single ORDER type opens
    // all five kvb categories listed, and one to REPOZIT2 opens rpzPatterns. The union drops a
    // category found by both parts.
    RebuildView(
        QStringLiteral("v_users_doc_categories_rights"),
        QStringLiteral("create view v_users_doc_categories_rights as select cr.doc_category_id from "
                       "s_users_doc_categories_rights cr where cr.user_id in (%1) or cr.group_id in (%2) "
                       "union select c.doc_category_id from doc_categories c where "
                       "(c.code in ('kvbReports', 'kvbOrders', 'kvbReportInfoRequests', 'kvbReportDepoOrders', "
                       "'kvbOrderTemplates') and %3) or (c.code = 'rpzPatterns' and %4)")
            .arg(currentUser, groups, hasRight.arg(QStringLiteral("ORDER"), currentUser, groups),
                 hasRight.arg(QStringLiteral("REPOZIT2"), currentUser, groups)),
        true);
}

} // namespace

ZELT_VERSION_STEP(122)
{
    SetSchemaVersion(QStringLiteral("122"), true);
    fatcaQuestionnaires();
    userRights();
}
