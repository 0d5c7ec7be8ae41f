// Version 108: the second XML format of the owner list and the scheduled
// account report; the registrar's reports of accrued securities leave the
// document tree; owner-list encumbrances name their pledgee.
#include "updatelib/VersionStep.h"

#include "updatelib/DocCategory.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategorySql.h"
#include "updatelib/steps/OwnerListFormat2.h"

ZELT_VERSION_STEP(108)
{
    SetSchemaVersion(QStringLiteral("108"), true);
    ExecuteStatement(QStringLiteral("update documents set keep_status = 'ARCHIVE' where doc_type = 'RESTREP' and "
                                    "keep_status = 'WORK'"));

    const QString ownerLists = QStringLiteral("Сбор списка владельцев ценных бумаг");
    {
        auto category = TDocCategory::CreateDocCategory();
        category->EditIfFound(QStringLiteral("Отчеты регистратора о начисленных ценных бумагах"), ownerLists, [&] { category->DelCategory(); });
    }
    WriteCatalogCategorySqlWhereFound(QStringLiteral("Отчеты КВБ"), ownerLists);

    RegisterOrder62Format2();

    const QString edoRoot = QStringLiteral("Документооборот с участниками ЭДО КВБ");
    WriteCatalogCategorySqlWhereFound(edoRoot, QString());
    WriteCatalogCategorySqlWhereFound(QStringLiteral("Марвет. Документооборот регистратора"), edoRoot);

    RegisterOrder41ScheduleForm();
}
