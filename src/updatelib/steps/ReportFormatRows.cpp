#include "updatelib/steps/ReportFormatRows.h"

#include "core/Clock.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/StepSupport.h"

#include <QDateTime>
#include <QStringList>

namespace {

QString lit(const QString& text)
{
    return StepLiteral(text);
}

QString isActiveLiteral(bool active)
{
    return FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), active);
}

} // namespace

void WritePrintFormVersion11(int printFormId, bool updateVersion)
{
    ExecuteInsertOrUpdate(
        QStringLiteral("insert into rpt_templates (print_form_id, version_cr) values (%1, '11')").arg(printFormId),
        updateVersion ? QStringLiteral("update rpt_templates set version_cr = '11' where print_form_id = %1").arg(printFormId)
                      : QString());
}

void ReplacePrintFormLinks(int orderDescId, int printFormId)
{
    ExecuteStatement(QStringLiteral("delete from rpt_rel_od where order_desc_id = %1").arg(orderDescId));
    WritePrintFormVersion11(printFormId, true);
    LinkPrintForm(orderDescId, printFormId, QStringLiteral("Y"));
}

void AddOrderCodeInUse(const QString& orderTypeId, const QString& name, const QString& docType, int period,
                       int hdeDefPeriod, int hdeMaxPeriod, const QString& inUse, bool updateName)
{
    ExecuteInsertOrUpdate(
        QStringLiteral("insert into order_codes (order_type_id, order_name, period, doc_type, hde_def_period, hde_max_period, "
                       "in_use) values (%1, %2, %3, %4, %5, %6, %7)")
            .arg(lit(orderTypeId), lit(name))
            .arg(period)
            .arg(lit(docType))
            .arg(hdeDefPeriod)
            .arg(hdeMaxPeriod)
            .arg(lit(inUse)),
        updateName ? QStringLiteral("update order_codes set order_name = %1 where order_type_id = %2")
                         .arg(lit(name), lit(orderTypeId))
                   : QString());
}

void AddDescriptorRow(int orderDescId, const QString& orderTypeId, const QString& bodyTable, int editorVersion,
                      bool active)
{
    InsertOrKeep(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, template_id, print_form_id, "
                                "editor_version, isactive, xml_template_id, body_table, xml_schema_id) values (%1, %2, -1, "
                                "null, %3, %4, -1, %5, null)")
                     .arg(orderDescId)
                     .arg(lit(orderTypeId))
                     .arg(editorVersion)
                     .arg(isActiveLiteral(active), lit(bodyTable)));
}

void AddInactiveDescriptorRow(int orderDescId, const QString& orderTypeId, const QString& bodyTable)
{
    InsertOrKeep(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, body_table, template_id, "
                                "print_form_id, xml_template_id, isactive) values (%1, %2, %3, -1, null, -1, %4)")
                     .arg(orderDescId)
                     .arg(lit(orderTypeId), lit(bodyTable), isActiveLiteral(false)));
}

void StoreDescribedSqlText(const QString& sqlId, const QString& text, const QString& description)
{
    const QString id = lit(sqlId);
    const QString insert = QStringLiteral("insert into SQLs (SQL_ID, SQL_STR, DESCRIPTION, SEC_ID) values (%1, %2, %3, '')")
                               .arg(id, lit(text), lit(description));
    if (IsCatalogTextNotWritten(text)) {
        ExecuteInsertOrUpdate(insert, QString());
        LogLine(QStringLiteral("[предупреждение] Текст запроса %1 ещё не написан (заглушка): сохранённый текст оставлен как был.")
                    .arg(sqlId));
        return;
    }
    ExecuteInsertOrUpdate(insert, QStringLiteral("update SQLs set SQL_STR = %1 where SQL_ID = %2").arg(lit(text), id));
}

void RegisterDocTypeCodeInCategory(const QString& docType, const QString& orderTypeId, const QString& categoryCode)
{
    AddDocTypeCode(docType, orderTypeId);
    LinkDocCategoryToDocTypeCode(categoryCode, docType, orderTypeId);
    GrantDocTypeCodeToGroups(docType, orderTypeId, StandardRightsGroups());
}

void StoreCatalogSqlAndLink(int orderDescId, const QString& sqlId, const QString& sqlType, int num)
{
    UpdateDocSqlFromCatalogOrMarker(sqlId);
    AddSqlLink(orderDescId, sqlId, sqlType, num);
}

void StoreCatalogSqlAndInsertLink(int orderDescId, const QString& sqlId, const QString& sqlType, int num)
{
    UpdateDocSqlFromCatalogOrMarker(sqlId);
    ExecuteStatement(QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values (%1, %2, %3, %4)")
                         .arg(orderDescId)
                         .arg(lit(sqlId), lit(sqlType))
                         .arg(num));
}

void AddCounterUnlessPresent(const QString& counterId, const QString& caption)
{
    ExecuteStatement(QStringLiteral("insert into s_counters (counter_id, counter_date, counter_value, system, caption) "
                                    "select %1, cast(%2 as date), 0, 'Y', %3 "
                                    "where not exists (select 1 from s_counters where counter_id = %1)")
                         .arg(lit(counterId), lit(Clock::now().date().toString(QStringLiteral("yyyy-MM-dd"))),
                              lit(caption)));
}
