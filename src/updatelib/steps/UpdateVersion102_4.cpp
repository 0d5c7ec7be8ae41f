// Version 102.4: obligations of a performance report in groups (converted from
// the pilot layout) with their counters, the registry category under its new
// caption, and the status "received" of repository documents.
#include "updatelib/VersionStep.h"

#include "updatelib/DocCategory.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RepozitRegistration.h"
#include "updatelib/steps/CatalogCategorySql.h"
#include "updatelib/steps/StepRowPatterns.h"
#include "updatelib/steps/StepSupport.h"

#include <QSqlQuery>

namespace {

// Schema 102.4 is stamped and its script run before the step touches single rows: a catalog
// category, a document status and three repository counters. The literals pass through a UTF-8
// conversion because they hold Cyrillic text. Counter ids are settled first, by renaming or adding
// rows, and only then handed to SetCounterToMaxId, so the closing calls depend on the earlier
// ones.
QString u_v102_4(const char* text)
{
    return QString::fromUtf8(text);
}

// Closes its query before returning, so the caller can go straight on to its next statement. A
// count of 1 gives true; a count of 0, or no row at all, gives false.
bool counterExists(const char* id)
{
    QSqlQuery& q = OpenQuery(QStringLiteral("select count(*) from s_counters where counter_id = '%1'").arg(QLatin1String(id)));
    const bool found = q.next() && q.value(0).toInt() > 0;
    CloseQuery();
    return found;
}

} // namespace

ZELT_VERSION_STEP(102, 4)
{
    SetSchemaVersion(QStringLiteral("102.4"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v102/UPDATE_1570_4.sql")));

    const QString root = u_v102_4("Документооборот с Репозитарием");
    if (WriteCatalogCategorySqlIfFound(root, QString())) {
        const auto category = TDocCategory::CreateDocCategory();
        // The lookup goes by the old caption under root, so a category that already has the new
        // caption is not matched again.
        category->EditIfFound(u_v102_4("Анкеты"), root, [&] { category->RenameCategory(u_v102_4("Сведения в реестре договоров")); });
    }

    // The status row goes in before any document is moved to its code. Documents of other types
    // keep RECEIVED.
    AddDocStatusRow(QStringLiteral("RCVDSMPL"), u_v102_4("Получено"));
    ExecuteStatement(QStringLiteral("update documents set doc_status = 'RCVDSMPL' where doc_type = 'REPOZIT' and "
                                    "doc_status = 'RECEIVED'"));

    AddCounterRow(QStringLiteral("RPZ_COM_DEAL_ID"), QStringLiteral("Y"),
                  u_v102_4("ID сведений об исполнении обяз-ств (Репозитарий)"), QString(), false);
    // The pilot layout named two of the counters otherwise; their values carry over.
    if (counterExists("RPZ_CIOM_AGREE_ID"))
        ExecuteStatement(QStringLiteral("update s_counters set counter_id = 'RPZ_COM_AGREE_ID' where counter_id = "
                                        "'RPZ_CIOM_AGREE_ID'"));
    else
        AddCounterRow(QStringLiteral("RPZ_COM_AGREE_ID"), QStringLiteral("Y"),
                      u_v102_4("ID договоров и ген.соглашений (Репозитарий)"), QString(), false);
    // The new id is tested first, because renaming beside an existing row would give two counters
    // the same id. With only the old id present the row is renamed and keeps its value; with
    // neither, a row is added.
    if (!counterExists("RPZ_COM_INFO_ID")) {
        if (counterExists("RPZ_CLEAR_INFO_OFF_MARKET_ID"))
            ExecuteStatement(QStringLiteral("update s_counters set counter_id = 'RPZ_COM_INFO_ID' where counter_id = "
                                            "'RPZ_CLEAR_INFO_OFF_MARKET_ID'"));
        else
            AddCounterRow(QStringLiteral("RPZ_COM_INFO_ID"), QStringLiteral("Y"),
                          u_v102_4("ID сведений о внеклиринг. расчетах (Репозитарий)"), QString(), false);
    }
    // Matches a row only when both ids were present; after a rename the old id is already gone.
    ExecuteStatement(QStringLiteral("delete from s_counters where counter_id = 'RPZ_CLEAR_INFO_OFF_MARKET_ID'"));

    SetCounterToMaxId(QStringLiteral("RPZ_COM_DEAL_ID"), QStringLiteral("rpz_clear_off_market_deals"),
                      QStringLiteral("com_deal_id"));
    SetCounterToMaxId(QStringLiteral("RPZ_COM_AGREE_ID"), QStringLiteral("rpz_clear_off_market_agrees"),
                      QStringLiteral("com_agree_id"));
    SetCounterToMaxId(QStringLiteral("RPZ_COM_INFO_ID"), QStringLiteral("rpz_clear_info_off_markets"),
                      QStringLiteral("ciom_id"));
}
