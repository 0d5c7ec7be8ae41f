/*
 * Builds small catalog changes as SQL text and passes them to the shared update helpers;
 * AmountAsText alone changes nothing and returns an expression for use in a larger statement.
 * String values placed in the statements here go through TextToSQL to become literals. The
 * functions keep no state and do not call one another.
 */
#include "updatelib/steps/JetStepHelpers.h"

#include "core/data/SqlDialect.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"
#include "updatelib/steps/StepSupport.h"

void InsertStoredSql(const QString& sqlId, const QString& text, const QString& description, const QString& secId)
{
    // The empty second statement means there is no update for an id already present, so that row
    // keeps its text and description.
    ExecuteInsertOrUpdate(QStringLiteral("insert into SQLs (SQL_ID, SQL_str, DESCRIPTION, SEC_ID) values(%1, %2, %3, %4)")
                              .arg(TextToSQL(sqlId), TextToSQL(text), TextToSQL(description), TextToSQL(secId)),
                          QString());
}

void SetDocCategorySqlIfWritten(int docCategoryId, const QString& text)
{
    // Tested before the update because the marker is itself ordinary text and would otherwise
    // replace a working query.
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

// A plain update that does not look for twins, unlike MoveSqlLinks: the descriptor must not
// already link newSqlId under the same type and number, or the changed row would repeat an
// existing key.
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
    // The test needs "is null", since a comparison with NULL is never true and the row would be
    // added again on each run.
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
    // With decimals 2 the pattern ends in "0.00": the 0 before the point forces a units digit, so
    // -0.05 does not become "-.05", and FM drops the padding blanks.
    const QString converted = QStringLiteral("to_char(%1, 'FM99999999999999999990.%2')")
                                  .arg(expression, QString(decimals, QLatin1Char('0')));
    // to_char of NULL is NULL, so this form needs no test of its own.
    if (!emptyForNull)
        return converted;
    return QStringLiteral("case when %1 is null then '' else %2 end").arg(expression, converted);
}

void SetSectionAndPaymentSecuritySql()
{
    // The union drops repeats, so a section entered in two of the four columns is listed once. The
    // %0:d marks are stored as they stand, to be filled when the statement is used.
    SetStoredSql(QStringLiteral("opensec2"),
                 QStringLiteral("select SECTION_1 from order01 where DOC_ID = %0:d and not (SECTION_1 = '' or SECTION_1 is null) "
                                "union select SECTION_2 from order01 where DOC_ID = %0:d and not (SECTION_2 = '' or SECTION_2 is null) "
                                "union select SECTION_3 from order01 where DOC_ID = %0:d and not (SECTION_3 = '' or SECTION_3 is null) "
                                "union select SECTION_4 from order01 where DOC_ID = %0:d and not (SECTION_4 = '' or SECTION_4 is null) "
                                "order by 1"));
    SetStoredSql(QStringLiteral("chfacbnk"),
                 QStringLiteral("select prs.security_c, prs.Depo_acc_c, prs.Section_co from o07_pay_req_sec AS prs "
                                "where prs.doc_id = %d"));
}
