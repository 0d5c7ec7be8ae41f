/*
 * Writes the configuration rows of a registration step: SQL texts, XML templates, order codes and
 * edit pages. New rows go through InsertRowUnlessPresent, which builds one insert guarded by a
 * look-up on the leading columns. The upserts send an update first and that guarded insert second,
 * so an existing row is changed by the update and a missing one is created by the insert. Texts
 * that hold the not-written marker skip the update. Nothing is kept between calls; the order of
 * the statements carries the logic.
 */
#include "updatelib/steps/RegistrationSetSupport.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/SqlNames.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"

// The key columns must come first in columns, and literals must run parallel to it, since both are
// read by the same index. keyCount has to be at least 1: with 0 the look-up's where clause would
// be empty and the statement invalid.
void InsertRowUnlessPresent(const QString& table, const QStringList& columns, const QStringList& literals,
                            int keyCount)
{
    QStringList conditions;
    for (int i = 0; i < keyCount && i < columns.size(); ++i) {
        const QString& value = literals.at(i);
        // In SQL a comparison with null is never true, so a null key needs "is null"; otherwise
        // the look-up would miss the row and a repeated run would add a twin. Only the bare word
        // counts: the quoted literal 'null' is still compared with "=".
        conditions << (value.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0
                           ? QStringLiteral("%1 is null").arg(SqlName(columns.at(i)))
                           : QStringLiteral("%1 = %2").arg(SqlName(columns.at(i)), value));
    }
    QStringList names;
    for (const QString& column : columns)
        names << SqlName(column);
    // One arg call fills all four places and does not rescan what it inserted, so a "%1" inside a
    // stored text survives unchanged.
    ExecuteStatement(QStringLiteral("insert into %1 (%2) select %3 where not exists (select 1 from %1 where %4)")
                         .arg(SqlName(table), names.join(QStringLiteral(", ")), literals.join(QStringLiteral(", ")),
                              conditions.join(QStringLiteral(" and "))));
}

void UpsertSqlText(const QString& sqlId, const QString& text, const QString& description)
{
    const QString id = SqlLiteral(sqlId);
    // A text not written yet never replaces one that is: it only fills a gap.
    if (IsCatalogTextNotWritten(text)) {
        InsertRowUnlessPresent(QStringLiteral("SQLs"),
                               {QStringLiteral("SQL_ID"), QStringLiteral("SQL_STR"), QStringLiteral("DESCRIPTION"),
                                QStringLiteral("SEC_ID")},
                               {id, SqlLiteral(text), SqlLiteral(description), SqlLiteral(QString())}, 1);
        LogLine(QStringLiteral(
                    "[предупреждение] Текст запроса %1 ещё не написан (заглушка): сохранённый текст оставлен как был.")
                    .arg(sqlId));
        return;
    }
    QString update = QStringLiteral("update SQLs set SQL_STR = %1").arg(SqlLiteral(text));
    // An empty description leaves the stored one alone; only a row inserted below receives the
    // empty text.
    if (!description.isEmpty())
        update += QStringLiteral(", DESCRIPTION = %1").arg(SqlLiteral(description));
    // arg works on the appended piece alone, before the join, so percent signs in the SQL text are
    // not taken for placeholders.
    ExecuteStatement(update + QStringLiteral(" where SQL_ID = %1").arg(id));
    InsertRowUnlessPresent(QStringLiteral("SQLs"),
                           {QStringLiteral("SQL_ID"), QStringLiteral("SQL_STR"), QStringLiteral("DESCRIPTION"),
                            QStringLiteral("SEC_ID")},
                           {id, SqlLiteral(text), SqlLiteral(description), SqlLiteral(QString())}, 1);
}

void AddOrderPage(int orderDescId, const QString& editorUid, int pageNumber)
{
    // The look-up covers descriptor and uid but not the number: a descriptor with "files" on page
    // 4 keeps it there even when 5 is asked for.
    InsertRowUnlessPresent(QStringLiteral("order_views"),
                           {QStringLiteral("order_desc_id"), QStringLiteral("editor_uid"), QStringLiteral("page_number")},
                           {QString::number(orderDescId), SqlLiteral(editorUid), QString::number(pageNumber)}, 2);
}

// The two uids must differ: with equal ones the update would do nothing and the delete would
// remove the page.
void RenameOrderPage(int orderDescId, const QString& oldUid, const QString& newUid)
{
    const QString desc = QString::number(orderDescId);
    ExecuteStatement(QStringLiteral("update order_views set editor_uid = %1 where order_desc_id = %2 and editor_uid = %3 "
                                    "and not exists (select 1 from order_views where order_desc_id = %2 and editor_uid = %1)")
                         .arg(SqlLiteral(newUid), desc, SqlLiteral(oldUid)));
    // Finds a row only when the update was held back because newUid was already there; after a
    // successful rename no oldUid is left. Run before the update, it would remove the page that is
    // to be renamed.
    ExecuteStatement(QStringLiteral("delete from order_views where order_desc_id = %1 and editor_uid = %2")
                         .arg(desc, SqlLiteral(oldUid)));
}

void UpsertXmlTemplate(const QString& name, const QString& text, int version, const QString& sqlId)
{
    QString update = QStringLiteral("update xml_templates set xml_template = %1").arg(SqlLiteral(text));
    if (!sqlId.isEmpty())
        update += QStringLiteral(", sql_id = %1").arg(SqlLiteral(sqlId));
    ExecuteStatement(update + QStringLiteral(" where xml_template_name = %1 and xml_template_version = %2")
                                  .arg(SqlLiteral(name))
                                  .arg(version));
    QStringList columns{QStringLiteral("xml_template_name"), QStringLiteral("xml_template_version"),
                        QStringLiteral("xml_template")};
    QStringList literals{SqlLiteral(name), QString::number(version), SqlLiteral(text)};
    // sql_id is appended last so that name and version stay the first two columns, the ones
    // keyCount 2 compares.
    if (!sqlId.isEmpty()) {
        columns << QStringLiteral("sql_id");
        literals << SqlLiteral(sqlId);
    }
    InsertRowUnlessPresent(QStringLiteral("xml_templates"), columns, literals, 2);
}

// For an existing code at most the name changes: period and docType are written only with a new
// row, even when updateName is set.
void AddOrderCode(const QString& orderTypeId, const QString& name, int period, const QString& docType, bool updateName)
{
    if (updateName)
        ExecuteStatement(QStringLiteral("update order_codes set order_name = %1 where order_type_id = %2")
                             .arg(SqlLiteral(name), SqlLiteral(orderTypeId)));
    InsertRowUnlessPresent(QStringLiteral("order_codes"),
                           {QStringLiteral("order_type_id"), QStringLiteral("order_name"), QStringLiteral("period"),
                            QStringLiteral("doc_type")},
                           {SqlLiteral(orderTypeId), SqlLiteral(name), QString::number(period), SqlLiteral(docType)}, 1);
}

void UpsertTemplateIfWritten(const QString& name, const QString& text, int version)
{
    if (IsCatalogTextNotWritten(text))
        InsertRowUnlessPresent(QStringLiteral("xml_templates"),
                               {QStringLiteral("xml_template_name"), QStringLiteral("xml_template_version"),
                                QStringLiteral("xml_template")},
                               {SqlLiteral(name), QString::number(version), SqlLiteral(text)}, 2);
    else
        UpsertXmlTemplate(name, text, version);
}
