#include "updatelib/steps/JetStepHelpers.h"

#include "core/data/SqlDialect.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"
#include "updatelib/steps/StepSupport.h"

QString JetFlagLiteral(const QString& table, const QString& column, bool value)
{
    if (IsBooleanColumn(table, column))
        return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return value ? QStringLiteral("'Y'") : QStringLiteral("'N'");
}

void SetStoredSqlIfWritten(const QString& sqlId, const QString& text)
{
    if (IsCatalogTextNotWritten(text)) {
        LogLine(QStringLiteral("[предупреждение] Текст запроса %1 ещё не написан (заглушка): сохранённый текст оставлен как был.")
                    .arg(sqlId));
        return;
    }
    SetStoredSql(sqlId, text);
}

void InsertStoredSql(const QString& sqlId, const QString& text, const QString& description, const QString& secId)
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into SQLs (SQL_ID, SQL_str, DESCRIPTION, SEC_ID) values(%1, %2, %3, %4)")
                              .arg(TextToSQL(sqlId), TextToSQL(text), TextToSQL(description), TextToSQL(secId)),
                          QString());
}

void SetDocCategorySqlIfWritten(int docCategoryId, const QString& text)
{
    if (IsCatalogTextNotWritten(text)) {
        LogLine(QStringLiteral("[предупреждение] Запрос категории документов %1 ещё не написан (заглушка): "
                               "категория сохранила свой запрос.")
                    .arg(docCategoryId));
        return;
    }
    ExecuteStatement(QStringLiteral("update doc_categories set sql_str = %1 where doc_category_id = %2")
                         .arg(TextToSQL(text))
                         .arg(docCategoryId));
}

void RelinkSql(int orderDescId, const QString& oldSqlId, const QString& newSqlId)
{
    ExecuteStatement(QStringLiteral("update SQL_descriptors set SQL_ID = %1 where order_desc_id = %2 and SQL_ID = %3")
                         .arg(TextToSQL(newSqlId))
                         .arg(orderDescId)
                         .arg(TextToSQL(oldSqlId)));
}

void AddTerminalReportForm(const QString& reportForm)
{
    const QString form = TextToSQL(reportForm);
    ExecuteStatement(QStringLiteral("insert into terminal_reports (order_type_id, report_form) select null, %1 "
                                    "where not exists (select 1 from terminal_reports "
                                    "where order_type_id is null and report_form = %1)")
                         .arg(form));
}

void WidenTextColumn(const QString& table, const QString& column, int length)
{
    SetNVarCharColumnLength(table, column, length, true);
}

QString AmountAsText(const QString& expression, int decimals, bool emptyForNull)
{
    const QString converted = QStringLiteral("to_char(%1, 'FM99999999999999999990.%2')")
                                  .arg(expression, QString(decimals, QLatin1Char('0')));
    if (!emptyForNull)
        return converted;
    return QStringLiteral("case when %1 is null then '' else %2 end").arg(expression, converted);
}
