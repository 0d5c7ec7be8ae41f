#include "updatelib/steps/VersionStepRows.h"

#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/StepSupport.h"

#include <QSqlQuery>

namespace {

QString lit(const QString& text)
{
    return StepLiteral(text);
}

} // namespace

void UpsertXmlTemplateVersion(const QString& name, const QString& text, int version)
{
    ExecuteInsertOrUpdate(
        QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, xml_version) "
                       "values (%1, %2, %3, %4)")
            .arg(lit(name), lit(text))
            .arg(version)
            .arg(lit(QString::number(version))),
        QStringLiteral("update xml_templates set xml_template = %1 where xml_template_name = %2 and "
                       "xml_template_version = %3")
            .arg(lit(text), lit(name))
            .arg(version));
}

void AddSqlRow(int orderDescId, const QString& sqlId, const QString& sqlType, SqlRowMode mode)
{
    const QString insert = QStringLiteral("insert into SQL_descriptors (order_desc_id, sql_id, sql_type, num) "
                                          "values (%1, %2, %3, 0)")
                               .arg(orderDescId)
                               .arg(lit(sqlId), lit(sqlType));
    switch (mode) {
    case SqlRowMode::Strict:
        ExecuteStatement(insert);
        break;
    case SqlRowMode::KeepExisting:
        ExecuteInsertOrUpdate(insert, QString());
        break;
    case SqlRowMode::SetType:
        // A row of the same text that has the type already stays; the others
        // take the type unless that would make it twice.
        ExecuteInsertOrUpdate(insert, QStringLiteral("update sql_descriptors set sql_type = %1 where sql_id = %2 and "
                                                     "order_desc_id = %3 and not exists (select 1 from sql_descriptors o "
                                                     "where o.order_desc_id = %3 and o.sql_id = %2 and o.sql_type = %1 "
                                                     "and o.num = sql_descriptors.num)")
                                          .arg(lit(sqlType), lit(sqlId))
                                          .arg(orderDescId));
        break;
    }
}

void AddCatalogSqlRow(int orderDescId, const QString& sqlId, const QString& sqlType, SqlRowMode mode)
{
    UpdateDocSqlFromCatalogOrMarker(sqlId);
    AddSqlRow(orderDescId, sqlId, sqlType, mode);
}

void RegisterCodeInCategory(const QString& code, const QString& kind, const QString& categoryCode)
{
    AddDocTypeCode(kind, code);
    GrantDocTypeCodeToGroups(kind, code, StandardRightsGroups());
    LinkDocCategoryToDocTypeCode(categoryCode, kind, code);
}

void AddOrderCodeEntry(const QString& orderTypeId, const QString& name, int period, const QString& docType,
                       int hdeDefPeriod, int hdeMaxPeriod, const QString& inUse)
{
    ExecuteInsertOrUpdate(
        QStringLiteral("insert into order_codes (order_type_id, order_name, period, doc_type, hde_def_period, "
                       "hde_max_period, in_use) values (%1, %2, %3, %4, %5, %6, %7)")
            .arg(lit(orderTypeId), lit(name))
            .arg(period)
            .arg(lit(docType))
            .arg(hdeDefPeriod)
            .arg(hdeMaxPeriod)
            .arg(lit(inUse)),
        QString());
}

void DeactivatePrintFormLink(int orderDescId, int printFormId)
{
    ExecuteStatement(QStringLiteral("update rpt_rel_od set isactive = 'N' where order_desc_id = %1 and "
                                    "print_form_id = %2 and isactive = 'Y'")
                         .arg(orderDescId)
                         .arg(printFormId));
}

void RunStepScript(const QString& resourcePath)
{
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/") + resourcePath));
}

void WidenColumnNullable(const QString& table, const QString& column, int length)
{
    const int size = GetColumnSize(table, column);
    if (size <= 0 || size >= length)
        return;
    SetNVarCharColumnLength(table, column, length, true);
    ExecuteStatement(QStringLiteral("alter table %1 alter column %2 drop not null").arg(table, column));
}
