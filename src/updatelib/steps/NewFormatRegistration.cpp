/*
 * Writes the rows that make up a new order format: print forms in rpt_templates, descriptors in
 * order_descriptors and statement links in SQL_descriptors. The inserts keep rows that exist, and
 * the link moves remove twins before they update, so a repeated step does not stop on a duplicate
 * key. AddCh2Check and ReplaceLinkedSql combine these parts, storing a text first and then setting
 * the links to it.
 */
#include "updatelib/steps/NewFormatRegistration.h"

#include "core/data/SqlDialect.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"
#include "updatelib/steps/JetStepHelpers.h"
#include "updatelib/steps/RegistrationSetSupport.h"
#include "updatelib/steps/StepSupport.h"

#include <QStringList>

QString NotWrittenText()
{
    return QString::fromLatin1(kCatalogTextNotWritten);
}

void AnnouncePrintForm(int printFormId)
{
    // The row holds just the id, and the empty second statement keeps an existing row with
    // whatever it already contains.
    ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_templates (print_form_id) values (%1)").arg(printFormId), QString());
}

void InsertInactiveOrderDescriptor(int orderDescId, const QString& orderTypeId, const QString& bodyTable, int templateId,
                                   int printFormId)
{
    // Each arg call fills the lowest markers still open, so the order of the calls must follow the
    // column list. FlagLiteral is given the table and column to write false in the form that
    // isactive takes.
    ExecuteInsertOrUpdate(QStringLiteral("INSERT INTO order_descriptors (order_desc_id, order_type_id, body_table, template_id, "
                                         "print_form_id, editor_version, isactive) VALUES (%1, %2, %3, %4, %5, 1, %6)")
                              .arg(orderDescId)
                              .arg(TextToSQL(orderTypeId), TextToSQL(bodyTable))
                              .arg(templateId)
                              .arg(printFormId)
                              .arg(FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), false)),
                          QString());
}

// The copy must come first: the rename works on the page that the copy has just given to dest.
void RegisterNewFormatVersion(int source, int dest, const QString& oldEditorUid, const QString& newEditorUid)
{
    CopyOrderDescriptorSettings(source, dest);
    RenameOrderPage(dest, oldEditorUid, newEditorUid);
}

void LinkSqlUnlessPresent(int orderDescId, const QString& sqlId, const QString& sqlType, int num)
{
    // All four columns form the key, so the same text under another number counts as a separate
    // link and is added.
    InsertRowUnlessPresent(QStringLiteral("SQL_descriptors"),
                           {QStringLiteral("order_desc_id"), QStringLiteral("SQL_ID"), QStringLiteral("SQL_TYPE"),
                            QStringLiteral("NUM")},
                           {QString::number(orderDescId), TextToSQL(sqlId), TextToSQL(sqlType), QString::number(num)}, 4);
}

void MoveSqlLinks(const QString& newSqlId, const QString& oldSqlId, int fromId, int toId)
{
    const QString newId = TextToSQL(newSqlId);
    const QString oldId = TextToSQL(oldSqlId);
    // Say a descriptor has CH2 number 1 linked to both the old and the new text: the old link goes
    // here and the update below finds nothing to change. Without this delete the update would
    // produce the same key twice. The two ids must differ, as otherwise each link would be its own
    // twin and be deleted.
    ExecuteStatement(QStringLiteral("delete from SQL_descriptors o where o.SQL_ID = %1 and o.order_desc_id between %3 and %4 "
                                    "and exists (select 1 from SQL_descriptors n where n.order_desc_id = o.order_desc_id and "
                                    "n.SQL_TYPE = o.SQL_TYPE and n.NUM = o.NUM and n.SQL_ID = %2)")
                         .arg(oldId, newId)
                         .arg(fromId)
                         .arg(toId));
    ExecuteStatement(QStringLiteral("update SQL_descriptors set SQL_ID = %1 where SQL_ID = %2 and order_desc_id between %3 and %4")
                         .arg(newId, oldId)
                         .arg(fromId)
                         .arg(toId));
}

void MoveSqlLinksOfType(int orderDescId, const QString& sqlType, const QString& newSqlId)
{
    const QString newId = TextToSQL(newSqlId);
    const QString type = TextToSQL(sqlType);
    // The "<> %3" condition keeps a link that already names newSqlId from matching itself as its
    // twin. Twins are compared by number, so links of this type under other numbers stay and are
    // pointed at newSqlId by the update.
    ExecuteStatement(QStringLiteral("delete from SQL_descriptors o where o.order_desc_id = %1 and o.SQL_TYPE = %2 and o.SQL_ID "
                                    "<> %3 and exists (select 1 from SQL_descriptors n where n.order_desc_id = o.order_desc_id "
                                    "and n.SQL_TYPE = o.SQL_TYPE and n.NUM = o.NUM and n.SQL_ID = %3)")
                         .arg(orderDescId)
                         .arg(type, newId));
    ExecuteStatement(QStringLiteral("update SQL_descriptors set SQL_ID = %1 where order_desc_id = %2 and SQL_TYPE = %3")
                         .arg(newId)
                         .arg(orderDescId)
                         .arg(type));
}

void AddCh2Check(const QString& sqlId, const QString& sql, const QString& description, std::initializer_list<int> descs,
                 int num)
{
    // The text is stored once and shared, so a later change to it reaches every descriptor linked
    // to it.
    UpsertSqlText(sqlId, sql, description);
    for (int desc : descs)
        LinkSqlUnlessPresent(desc, sqlId, QStringLiteral("CH2"), num);
}

void ReplaceLinkedSql(int orderDescId, const QString& oldSqlId, const QString& newSqlId, const QString& text)
{
    UpsertSqlText(newSqlId, text);
    // The same id at both ends narrows the range to this one descriptor.
    MoveSqlLinks(newSqlId, oldSqlId, orderDescId, orderDescId);
}
