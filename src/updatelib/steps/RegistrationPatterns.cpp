#include "updatelib/steps/RegistrationPatterns.h"

#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"
#include "updatelib/steps/DescriptorLinkRows.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/StepSupport.h"

#include <QSqlQuery>

#include <utility>

namespace {

// The text as the stored texts keep it: every line break a blank.
QString oneLine(const QString& text)
{
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

// The template stored as it is found: the row's text updated where the row is
// there, else a new row (updated instead should the insert meet its twin).
void storeXmlTemplateOneByOne(const QString& nameLiteral, int templateVersion, const QString& insert, const QString& update)
{
    QSqlQuery& found = OpenQuery(QStringLiteral("select 1 from xml_templates where xml_template_name = %1 and "
                                                "xml_template_version = %2")
                                     .arg(nameLiteral)
                                     .arg(templateVersion));
    const bool exists = found.next();
    CloseQuery();
    if (exists) {
        ExecuteStatement(update);
        return;
    }
    ExecuteInsertOrUpdate(insert, update);
}

} // namespace

void StoreSqlText(const QString& sqlId, const QString& text)
{
    const QString id = StepLiteral(sqlId);
    // A text written since the step is the catalog's: the closing step writes
    // it over the marker stored here.
    if (IsCatalogTextNotWritten(text)) {
        ExecuteInsertOrUpdate(QStringLiteral("insert into SQLs (SQL_ID, SQL_STR, DESCRIPTION, SEC_ID) values (%1, %2, '', '')")
                                  .arg(id, StepLiteral(QString::fromLatin1(kCatalogTextNotWritten))),
                              QString());
        LogLine(QStringLiteral("[предупреждение] Текст запроса %1 ещё не написан (заглушка): сохранённый текст оставлен как был.")
                    .arg(sqlId));
        return;
    }
    const QString sql = StepLiteral(oneLine(text));
    ExecuteInsertOrUpdate(QStringLiteral("insert into SQLs (SQL_ID, SQL_STR, DESCRIPTION, SEC_ID) values (%1, %2, '', '')")
                              .arg(id, sql),
                          QStringLiteral("update SQLs set SQL_STR = %1 where SQL_ID = %2").arg(sql, id));
}

void StoreSqlTextAndInsertLink(int orderDescId, const QString& sqlId, const QString& sqlType, const QString& text)
{
    StoreSqlText(sqlId, text);
    InsertSqlLink(orderDescId, sqlId, sqlType, 0);
}

void StoreXmlTemplate(const QString& name, const QString& text, int templateVersion, const QString& xmlVersion,
                      const QString& sqlId)
{
    const QString nameLiteral = StepLiteral(name);
    const QString textLiteral = StepLiteral(text);
    // The row is found by name and template version whether or not a unique key
    // would refuse its twin, so a repeated step never doubles it.
    QString update = QStringLiteral("update xml_templates set xml_template = %1").arg(textLiteral);
    if (!sqlId.isEmpty())
        update += QStringLiteral(", sql_id = %1").arg(StepLiteral(sqlId));
    update += QStringLiteral(" where xml_template_name = %1 and xml_template_version = %2").arg(nameLiteral).arg(templateVersion);
    const QString insert =
        sqlId.isEmpty()
            ? QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, xml_version) "
                             "values (%1, %2, %3, %4)")
                  .arg(nameLiteral, textLiteral)
                  .arg(templateVersion)
                  .arg(StepLiteral(xmlVersion))
            : QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, sql_id, "
                             "xml_version) values (%1, %2, %3, %4, %5)")
                  .arg(nameLiteral, textLiteral)
                  .arg(templateVersion)
                  .arg(StepLiteral(sqlId), StepLiteral(xmlVersion));
    const auto replay = [=] { storeXmlTemplateOneByOne(nameLiteral, templateVersion, insert, update); };
    if (!ConflictClauseSkipsDuplicates()) {
        replay();
        return;
    }
    // Kept, the look-up travels with the statements: the update finds the row
    // as the look-up does, and where there is none the insert goes in; a row
    // that only the other unique key (name and format version) refuses is
    // skipped, as the update after the refused insert changes no row.
    ExecuteOrKeepBlock(QStringLiteral("%1;\nif not found then\n%2 on conflict do nothing;\nend if;").arg(update, insert),
                       replay);
}


void RegisterNewDescriptor(int orderDescId, const QString& orderTypeId, const QString& bodyTable, int printFormId,
                           int previousDescId)
{
    if (printFormId > 0)
        InsertOrKeep(QStringLiteral("insert into rpt_templates (print_form_id) values (%1)").arg(printFormId));
    InsertInactiveDescriptor(orderDescId, orderTypeId, bodyTable);
    if (printFormId > 0)
        LinkPrintForm(orderDescId, printFormId, QStringLiteral("Y"));
    DeleteOrderDescriptorSettings(orderDescId);
    if (previousDescId > 0)
        CopyOrderChecks(previousDescId, orderDescId);
}

void CopyOrderViewsReplacing(int dest, const QString& oldUid, const QString& newUid, int source)
{
    ExecuteStatement(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) "
                                    "select %1 as order_desc_id, case when editor_uid = %2 then %3 else editor_uid end, "
                                    "page_number, doc_version_id from order_views where order_desc_id = %4 "
                                    "on conflict do nothing")
                         .arg(dest)
                         .arg(StepLiteral(oldUid), StepLiteral(newUid))
                         .arg(source));
}

void CopySqlLinksReplacing(int dest, const QString& oldSqlId, const QString& newSqlId, int source,
                           const QString& sqlType, int num)
{
    QString sql = QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) "
                                 "select %1 as order_desc_id, case when SQL_ID = %2 then %3 else SQL_ID end, SQL_TYPE, NUM "
                                 "from SQL_descriptors where order_desc_id = %4 and SQL_TYPE = %5")
                      .arg(dest)
                      .arg(StepLiteral(oldSqlId), StepLiteral(newSqlId))
                      .arg(source)
                      .arg(StepLiteral(sqlType));
    if (num >= 0)
        sql += QStringLiteral(" and NUM = %1").arg(num);
    ExecuteStatement(sql + QStringLiteral(" on conflict do nothing"));
}

void AddSqlLink(int orderDescId, const QString& sqlId, const QString& sqlType, int num)
{
    // The link's purpose is the descriptor, the type and the number.
    ExecuteStatement(QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) select %1, %2, %3, %4 "
                                    "where not exists (select 1 from SQL_descriptors where order_desc_id = %1 "
                                    "and SQL_TYPE = %3 and NUM = %4) on conflict do nothing")
                         .arg(orderDescId)
                         .arg(StepLiteral(sqlId), StepLiteral(sqlType))
                         .arg(num));
}

void AddStandardPages(int orderDescId, const QString& ownPage)
{
    const std::pair<QString, int> pages[] = {{QStringLiteral("regform"), 0}, {ownPage, 1}, {QStringLiteral("reports"), 2},
                                             {QStringLiteral("history"), 3}, {QStringLiteral("files"), 4}};
    for (const auto& [uid, number] : pages)
        ExecuteStatement(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) "
                                        "values (%1, %2, %3, -1) on conflict do nothing")
                             .arg(orderDescId)
                             .arg(StepLiteral(uid))
                             .arg(number));
}
