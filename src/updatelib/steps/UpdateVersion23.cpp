// Version 23: captions and checks of earlier formats, the second formats of
// orders 05 and 06, terminal report forms, the right to mark execution, longer
// signature key ids, the report-list descriptions, and then the XML generation
// of the depository orders (InstallXmlTemplatesV1).
#include "updatelib/VersionStep.h"

#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"
#include "updatelib/steps/XmlTemplatesV1.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

QString quoted_v23(const QString& text)
{
    return QuoteSqlText(text, false, false);
}

// The order-17 checks name the accounts as the form shows them.
void renameOrder17Captions()
{
    struct Caption
    {
        const char* field;
        QString caption;
    };
    const Caption captions[] = {
        {"COR_ACC_C", QStringLiteral("На счет депо/Счет депо")},
        {"COR_SEC_C", QStringLiteral("На счет депо/Раздел счета депо")},
        {"DEP_ACC_C", QStringLiteral("Со счета депо/Cчет депо")},
        {"SEC_C", QStringLiteral("Со счета депо/Раздел счета депо")},
    };
    for (const Caption& c : captions)
        ExecuteStatementFmt(QStringLiteral("update order_checks set caption='%s' where order_desc_id in "
                                           "(67,68,69,70,71,72,73,74,75,76) and field_Name = '%s'"),
                            {quoted_v23(c.caption), quoted_v23(QString::fromLatin1(c.field))});
}

// Checks of the questionnaire order 07: a returned row fails the document's
// check with the description.
void registerOrder07Checks()
{
    struct Check
    {
        const char* sqlId;
        QString sql;
        QString description;
    };
    const Check checks[] = {
        {"o07_chk1",
         QStringLiteral("select o.* from orders o, order07 o07 where o.DOC_ID = %d and o.DOC_ID = o07.DOC_ID and "
                        "((o.CONTRAG_C <> 'KVB000000000') and ((o.CONTRAG_C <> o07.person_cod) or (o07.person_cod is null)))"),
         QStringLiteral("Код анкеты должен совпадать с кодом инициатора поручения")},
        {"o07_chk2",
         QStringLiteral("Select count(doc_id) from o07_payment_req where doc_id = %d having count(doc_id) = 0"),
         QStringLiteral("Должна быть хотя бы одна строка с реквизитами или запись о дерегистрации")},
        {"o07_chk3",
         QStringLiteral("select o.change, o07.* from order07 AS o LEFT JOIN o07_payment_req AS o07 ON o07.doc_id = o.doc_id "
                        "where o07.doc_id = %d and o07.prop_curr = 'D' and o.change <> 'C'"),
         QStringLiteral("Запись о дерегистрации банковских реквизитов допускается включать в поручение, только если "
                        "производится 'Внесение изменений'")},
        {"o07_chk4",
         QStringLiteral("select count(o07_1.Doc_ID) from o07_payment_req AS o07_1 where o07_1.doc_id = %d "
                        "group by o07_1.doc_id "
                        "having (count(o07_1.Doc_ID)<>(select count(o07_2.doc_id) from o07_payment_req o07_2 "
                        "where o07_2.doc_id = o07_1.doc_id and o07_2.prop_curr = 'D')) and "
                        "(count(o07_1.Doc_ID)<>(select count(o07_2.doc_id) from o07_payment_req o07_2 "
                        "where o07_2.doc_id = o07_1.doc_id and o07_2.prop_curr <> 'D'))"),
         QStringLiteral("Не допускается одновременная Регистрация и Дерегистрация банковских реквизитов")},
    };
    for (const Check& c : checks) {
        const QString sqlId = QString::fromLatin1(c.sqlId);
        ExecuteInsertOrUpdateFmt(
            QStringLiteral("insert into SQLs (SQL_ID, SQL_STR, DESCRIPTION, SEC_ID) values ('%s', '%s', '%s', '%s')"),
            {quoted_v23(sqlId), quoted_v23(c.sql), quoted_v23(c.description), QString()}, QString(), {});
        ExecuteInsertOrUpdateFmt(
            QStringLiteral("insert into SQL_descriptors (order_desc_id, sql_id, sql_type, num) values (%d, '%s', '%s', %d)"),
            {40, quoted_v23(sqlId), quoted_v23(QStringLiteral("CH2")), 0}, QString(), {});
    }
}

void registerPostSendRight()
{
    ExecuteInsertOrUpdateFmt(
        QStringLiteral("insert into s_permissions values('%s', '%s', '%s')"),
        {quoted_v23(QStringLiteral("POSTSEND")), quoted_v23(QStringLiteral("Пометить исполнение/неисполнение поручения")),
         quoted_v23(QStringLiteral("Разрешение на пометку исполнения/неисполнения поручения"))},
        QString(), {});
    ExecuteInsertOrUpdateFmt(QStringLiteral("insert into s_perm_items values(-1, '%s', 1)"),
                             {quoted_v23(QStringLiteral("POSTSEND"))}, QString(), {});
}

// A new format version of an order: the descriptor registered inactive, its
// settings copied from the previous version, its edit page given the new
// editor. A second run finds the page renamed already and leaves it so.
void registerSecondFormat(int descId, const QString& orderType, const QString& bodyTable, int templateId,
                          int printFormId, int sourceDescId, const QString& oldPage, const QString& newPage)
{
    const QString inactive =
        IsBooleanColumn(QStringLiteral("order_descriptors"), QStringLiteral("isactive")) ? QStringLiteral("FALSE")
                                                                                         : QStringLiteral("'N'");
    ExecuteInsertOrUpdateFmt(
        QStringLiteral("INSERT INTO order_descriptors (order_desc_id, order_type_id, body_table, template_id, "
                       "print_form_id, editor_version, isactive) VALUES (%d, '%s', '%s', %d, %d, 1, %s)"),
        {descId, quoted_v23(orderType), quoted_v23(bodyTable), templateId, printFormId, inactive}, QString(), {});
    CopyOrderDescriptorSettings(sourceDescId, descId);
    ExecuteStatementFmt(QStringLiteral("update order_views set editor_uid='%s' where order_desc_id=%d and editor_uid='%s' "
                                       "and not exists (select 1 from order_views v where v.order_desc_id=%1:d and v.editor_uid='%0:s')"),
                        {quoted_v23(newPage), descId, quoted_v23(oldPage)});
    // The copy of a second run brings the old page back beside the renamed one.
    ExecuteStatementFmt(QStringLiteral("delete from order_views where order_desc_id=%d and editor_uid='%s'"),
                        {descId, quoted_v23(oldPage)});
}

void registerOrders05And06Version2()
{
    registerSecondFormat(83, QStringLiteral("05"), QStringLiteral("order05"), 14, 11, 43, QStringLiteral("05_1"),
                         QStringLiteral("05_2"));
    registerSecondFormat(84, QStringLiteral("06"), QStringLiteral("order06"), 15, 11, 44, QStringLiteral("06_1"),
                         QStringLiteral("06_2"));
    SetOrderDescriptorActive(43, false);
    SetOrderDescriptorActive(44, false);
    SetOrderDescriptorActive(83, true);
    SetOrderDescriptorActive(84, true);
}

// Report forms without an operation code; terminal_reports has no key, so a
// form already listed is not listed again.
void registerTerminalReports()
{
    const char* const forms[] = {"IS407", "IS408", "IS409", "IS417", "IS418", "IS419"};
    for (const char* form : forms)
        ExecuteStatementFmt(QStringLiteral("insert into terminal_reports (order_type_id, report_form) select NULL, '%s' "
                                           "where not exists (select 1 from terminal_reports where report_form = '%0:s' "
                                           "and order_type_id is null)"),
                            {quoted_v23(QString::fromLatin1(form))});
}

// The name of the table's primary key; empty when it has none.
QString primaryKeyName(const QString& table)
{
    QSqlQuery& q = OpenQueryFmt(QStringLiteral("select conname from pg_constraint where contype = 'p' "
                                               "and conrelid = to_regclass('%s')"),
                                {quoted_v23(table)});
    const QString name = q.next() ? q.value(0).toString() : QString();
    CloseQuery();
    return name;
}

// Signature key ids take 255 characters. The columns are widened where they
// stand, so every row, its key and its position stay as they are; the key of
// sig_keys gets the name later versions look for.
void widenSignatureKeyIds()
{
    SetNVarCharColumnLength(QStringLiteral("sig_keys"), QStringLiteral("key_id"), 255, true);
    const QString key = primaryKeyName(QStringLiteral("sig_keys"));
    if (key.isEmpty())
        ExecuteStatement(QStringLiteral("alter table sig_keys add constraint sig_keys$PrimaryKey primary key (key_id, person_code)"));
    else if (key.compare(QLatin1String("sig_keys$PrimaryKey"), Qt::CaseInsensitive) != 0)
        ExecuteStatement(QStringLiteral("alter table sig_keys rename constraint \"%1\" to sig_keys$PrimaryKey")
                             .arg(QString(key).replace(QLatin1Char('"'), QLatin1String("\"\""))));
    SetNVarCharColumnLength(QStringLiteral("imp_files_signs"), QStringLiteral("key_id"), 255, true);
}

// The report lists take longer descriptions; the texts of other lists stay.
void describeSecurityLists()
{
    SetNVarCharColumnLength(QStringLiteral("o_sec_list"), QStringLiteral("description"), 128, true);
    struct Description
    {
        const char* secList;
        QString text;
    };
    const Description descriptions[] = {
        {"G", QStringLiteral("1 - обращающиеся на ОРЦБ")},
        {"F", QStringLiteral("2 - НЕ обращающиеся на ОРЦБ")},
        {"A", QStringLiteral("3 - по всем ценным бумагам (объединенный отчет)")},
        {"D", QStringLiteral("4 - обращающиеся на ОРЦБ и другие (раздельные отчеты)")},
    };
    for (const Description& d : descriptions)
        ExecuteStatementFmt(QStringLiteral("update o_sec_list set description='%s' where sec_list='%s'"),
                            {quoted_v23(d.text), quoted_v23(QString::fromLatin1(d.secList))});
}

} // namespace

ZELT_VERSION_STEP(23)
{
    SetSchemaVersion(QStringLiteral("23"), true);
    ExecuteTolerant(QStringLiteral("alter table order_descriptors add column xml_template_id varchar(14)"));
    ExecuteTolerant(QStringLiteral("alter table tranzit_agrement_text add comment varchar(128)"));
    renameOrder17Captions();
    registerOrder07Checks();
    registerPostSendRight();
    registerOrders05And06Version2();
    // The new export selects of order05 and ancjur (with the questionnaire
    // columns) are not written yet: their present texts stay.
    registerTerminalReports();
    widenSignatureKeyIds();
    describeSecurityLists();
    InstallXmlTemplatesV1();
}
