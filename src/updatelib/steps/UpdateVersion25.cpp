// Version 25: the longest-period check of the execution dates, the order
// check of information-request forms, the document tree of the depository's
// exchange and of the transit documents, the subscription list.
#include "updatelib/VersionStep.h"

#include "core/data/SqlDialect.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CategoryRows.h"
#include "updatelib/steps/RegistrationSetSupport.h"
#include "updatelib/steps/StepSupport.h"
#include "updatelib/steps/SubscriptionList.h"
#include "updatelib/steps/TransitListQuery.h"
#include "updatelib/steps/TransitRegistrationHelpers.h"
#include "updatelib/steps/XmlTemplatesV1.h"

namespace {

// Registers the file type of packed external files. The name template goes into both the insert
// and the update text, so a type that is already listed gets this template too, while its
// description stays as it was.
void addExtFilePackageType()
{
    const QString templateText = QStringLiteral(":c::dd::m::n:.zip");
    ExecuteInsertOrUpdate(QStringLiteral("insert into file_types (FILE_TYPE, DESCRIPTION, FILE_NAME_TEMPLATE) values "
                                         "('EXTFILEP', 'Пакет внешних файлов неизвестного типа', %1)")
                              .arg(TextToSQL(templateText)),
                          QStringLiteral("update file_types set FILE_NAME_TEMPLATE=%1 where FILE_TYPE='EXTFILEP'")
                              .arg(TextToSQL(templateText)));
}

// Splits the single period of an order type into a default and a maximum, both starting from the
// old value. A second run sets both back to period, whatever they have held since.
void addExecutionPeriods()
{
    // Each column has its own tolerant statement, so a failure on one, for instance because it
    // exists already, does not keep the other from being added.
    ExecuteTolerant(QStringLiteral("alter table order_codes add hde_def_period int"));
    ExecuteTolerant(QStringLiteral("alter table order_codes add hde_max_period int"));
    ExecuteStatement(QStringLiteral("update order_codes set hde_max_period = period, hde_def_period = period"));
}

// Rebuilds the check from nothing: links and text are deleted, then the text is inserted and
// linked again. The plain insert of the text relies on the delete before it, since it has no
// update branch for a row that is still there.
void replaceExpiryDateCheck()
{
    ExecuteStatement(QStringLiteral("delete from sql_descriptors where sql_id = 'expiry_date'"));
    ExecuteStatement(QStringLiteral("delete from sqls where sql_id = 'expiry_date'"));
    // A row, and so a failed check, comes back when the expiry date reaches the execution date
    // plus the maximum period. With 1 March and a maximum of 30 days the sum is 31 March: an
    // expiry on 31 March fails, one on 30 March passes. A null date or a null maximum makes the
    // comparison null, so no row is returned.
    const QString check = QStringLiteral(
        "select o.order_desc_id from orders as o inner join (order_descriptors as od inner join order_codes as oc on "
        "oc.order_type_id = od.order_type_id) on o.order_desc_id = od.order_desc_id where o.execute_dt + "
        "oc.hde_max_period * interval '1 day' <= o.expirat_dt and o.doc_id = %d");
    ExecuteStatement(QStringLiteral("insert into SQLs (SQL_ID, SQL_STR, DESCRIPTION) values ('expiry_date', %1, %2)")
                         .arg(TextToSQL(check),
                              TextToSQL(QStringLiteral("Установленный период исполнения превышает максимально допустимый"))));
    // The link goes to each descriptor whose order type has doc_type ORDER, active or not. A link
    // that would collide with an existing one is skipped instead of stopping the step.
    ExecuteStatement(QStringLiteral(
        "insert into sql_descriptors (order_desc_id, sql_id, sql_type, num) select od.order_desc_id, 'expiry_date', "
        "'CH2', 0 from order_descriptors as od inner join order_codes as oc on oc.order_type_id = od.order_type_id "
        "where oc.doc_type = 'ORDER' on conflict do nothing"));
}

// p5 becomes a text of 255 that holds the signature text of the SIGN events
// (kept in p1 until now). The other events keep what their p5 held.
void retypeChangeLogP5()
{
    // TMP carries the values across the drop of p5, as the new p5 can only be added once the old
    // one is gone. The sequence is therefore fixed: fill TMP, replace p5, copy back, drop TMP.
    ExecuteStatement(QStringLiteral("alter table s_change_log add column TMP varchar(255)"));
    // The cast gives both branches of the case a text type whatever p5 held before. For SIGN
    // events the former p5 value is not carried over, and p1 itself is left unchanged.
    ExecuteStatement(QStringLiteral("update s_change_log set TMP = case when event_id = 'SIGN' then p1 else p5::text end"));
    ExecuteStatement(QStringLiteral("alter table s_change_log drop column p5"));
    ExecuteStatement(QStringLiteral("alter table s_change_log add column p5 varchar(255)"));
    ExecuteStatement(QStringLiteral("update s_change_log set p5 = TMP"));
    ExecuteStatement(QStringLiteral("alter table s_change_log drop column TMP"));
}

// Drops the period check 40s_period and puts the form check 40s_repfrm in its place.
void replaceInformationRequestCheck()
{
    ExecuteStatement(QStringLiteral("delete from sql_descriptors where sql_id = '40s_period'"));
    ExecuteStatement(QStringLiteral("delete from sqls where sql_id = '40s_period'"));
    // Forms M and D are accepted only with the depository code KVB000000000. A null deposit_c
    // makes the comparison null, so such a document passes, as does one without a row in order40.
    const QString check = QStringLiteral(
        "SELECT o.DOC_ID FROM orders as o INNER JOIN order40 as o40 ON o.DOC_ID = o40.DOC_ID where  o.deposit_c <> "
        "'KVB000000000' and (o40.rep_form in ('M', 'D')) and o.doc_id = %d");
    const QString description = QStringLiteral("Не допускается указание данного вида запроса для ЦТОСД");
    ExecuteInsertOrUpdate(QStringLiteral("insert into SQLs (SQL_ID, SQL_STR, DESCRIPTION, SEC_ID) values ('40s_repfrm', %1, %2, '')")
                              .arg(TextToSQL(check), TextToSQL(description)),
                          QStringLiteral("update SQLs set SQL_STR=%1 where SQL_ID='40s_repfrm'").arg(TextToSQL(check)));
    // Links are cleared and built again from order_descriptors, so descriptors of types 40 and 41
    // added since an earlier run are covered too.
    ExecuteStatement(QStringLiteral("delete from sql_descriptors where sql_id = '40s_repfrm'"));
    ExecuteStatement(QStringLiteral(
        "insert into sql_descriptors (order_desc_id, sql_id, sql_type, num) select order_desc_id, '40s_repfrm', 'CH2', 5 "
        "from order_descriptors where order_type_id in ('40', '41') on conflict do nothing"));
}

void addReferenceColumns()
{
    // The comparison must be "is null", because "= null" matches no row and the form would be
    // added again on each run.
    ExecuteStatement(QStringLiteral(
        "insert into terminal_reports (order_type_id, report_form) select null, 'MS559' where not exists (select 1 from "
        "terminal_reports where order_type_id is null and report_form = 'MS559')"));
    ExecuteTolerant(QStringLiteral("alter table persons add rts_code varchar(7)"));
    // The signing text of order 16/4 (its payment requisites with the amount
    // as whole part, point and two decimals) comes with the order's format;
    // the text stored by version 17 stays until then.
}

// Clears the categories above 49 and makes category 34 the root of the depository's exchange.
// Columns are deleted before their categories, so no column row is left pointing at a category
// that is gone.
void rebuildDepositoryTree()
{
    ExecuteStatement(QStringLiteral("delete from doc_list_columns where doc_category_id > 49"));
    ExecuteStatement(QStringLiteral("delete from doc_categories where doc_category_id > 49"));
    // Version 26 finds this root by its exact caption when it hangs the received documents below
    // it, so a changed caption has to be changed there as well.
    UpsertFixedDocCategory(
        34, 0, QStringLiteral("Документооборот с КВБ"),
        QStringLiteral("select d.*, ds.description from ((documents as d left join reports as r on r.doc_id = d.doc_id) "
                       "left join orders as o on o.doc_id = d.doc_id) left join doc_status as ds on ds.doc_status = "
                       "d.doc_status where d.keep_status = 'WORK' and d.doc_type in ('ORDER', 'REPORT')"),
        0, QStringLiteral("ORDER"));
    AddListColumn(34, QStringLiteral("doc_date"), QStringLiteral("Дата регистрации"), QStringLiteral("d.doc_date"));
    AddListColumn(34, QStringLiteral("doc_num"), QStringLiteral("№ документа"), QStringLiteral("d.doc_num"));
    AddListColumn(34, QStringLiteral("description"), QStringLiteral("Состояние документа"), QStringLiteral("ds.description"));
    // Runs after 34 has been written, so that 1 and 23 move under an existing parent; 24 and 25
    // then go one level deeper, under 1.
    ExecuteStatement(QStringLiteral("update doc_categories set parent_category_id=34 where doc_category_id in (1, 23)"));
    ExecuteStatement(QStringLiteral("update doc_categories set parent_category_id=1 where doc_category_id in (24, 25)"));
}

// Replaces %1 in the conditions of the transit categories; the brackets belong to the text, as it
// follows "in" directly.
const char kSaleTypes[] = "('2SELL_CU', '2SELL_RU', '2SELL4CU', '2SELL4RU')";

// One node of the transit tree. The list query is put together from these fields in
// addTransitTree.
struct TransitCategory_v25
{
    int id;
    int parent;
    const char* caption;
    int sort;
    // Passed to TransitListQuery; it is set on the rows whose condition uses the alias tda.
    bool withAgreement;
    const char* condition; // after "where d.doc_type='TRANZIT' and "
};

// Parents stand before their children, and the ids lie above 49, the range rebuildDepositoryTree
// empties. Categories 54, 55 and 56 divide the sale documents: AGREED 'Y' goes to 55, while 'N'
// goes to 54 if MAX_DELIVERY_TIME is today or later and to 56 if it was yesterday. An 'N' document
// without a delivery time appears in neither 54 nor 56.
const TransitCategory_v25 kTransitCategories[] = {
    {50, 0, "Документооборот с участниками ЭДО КВБ", 20, false, "t.is_current = 'Y' and d.keep_status = 'WORK'"},
    {51, 50, "Вирел КВБ. Сделки с ценными бумагами", 30, false,
     "od.order_type_id in ('2LISTRU', '2SELL_CU', '2SELL_RU', '2SELL4CU', '2SELL4RU') and t.is_current = 'Y' and "
     "d.keep_status = 'WORK'"},
    {52, 51, "Генеральные соглашения", 40, false,
     "od.order_type_id = '2LISTRU' and t.is_current = 'Y' and d.keep_status = 'WORK'"},
    {54, 51, "Заключаемые", 50, true,
     "d.keep_status = 'WORK' and od.order_type_id in %1 and tda.AGREED = 'N' and t.MAX_DELIVERY_TIME >= current_date "
     "and t.is_current = 'Y'"},
    {55, 51, "Акцептованные", 60, true,
     "d.keep_status = 'WORK' and od.order_type_id in %1 and tda.AGREED = 'Y' and t.is_current = 'Y'"},
    {56, 51, "Просроченные", 70, true,
     "d.keep_status = 'WORK' and od.order_type_id in %1 and tda.AGREED = 'N' and t.MAX_DELIVERY_TIME < current_date "
     "and t.is_current = 'Y'"},
    {65, 50, "Нетипизированные документы", 110, false,
     "od.order_type_id = 'KVB0STND' and d.keep_status = 'WORK' and t.is_current = 'Y'"},
    {66, 65, "Исходящие документы", 120, false,
     "od.order_type_id = 'KVB0STND' and d.keep_status = 'WORK' and t.is_current = 'Y' and d.doc_status <> 'RECEIVED'"},
    {67, 65, "Входящие документы", 130, false,
     "od.order_type_id = 'KVB0STND' and d.keep_status = 'WORK' and t.is_current = 'Y' and d.doc_status = 'RECEIVED'"},
    {68, 50, "Удаленные", 140, false, "t.is_current = 'Y' and d.keep_status = 'DEL'"},
    {69, 50, "Архив", 150, false, "t.is_current = 'Y' and d.keep_status = 'ARCHIVE'"},
};

void addTransitTree()
{
    for (const TransitCategory_v25& c : kTransitCategories) {
        // Conditions are plain ASCII, whereas captions hold Cyrillic and have to be read as UTF-8.
        // The test for %1 keeps arg away from texts without a marker, for which Qt would print a
        // warning.
        QString condition = QString::fromLatin1(c.condition);
        if (condition.contains(QLatin1String("%1")))
            condition = condition.arg(QLatin1String(kSaleTypes));
        const QString sql = TransitListQuery(c.withAgreement) + QStringLiteral("where d.doc_type='TRANZIT' and ") + condition;
        UpsertFixedDocCategory(c.id, c.parent, QString::fromUtf8(c.caption), sql, c.sort, QStringLiteral("TRANZIT"));
        AddTransitDocListColumnsWithType(c.id);
    }
}

} // namespace

ZELT_VERSION_STEP(25)
{
    SetSchemaVersion(QStringLiteral("25"), true);
    // The report texts of orders 01, 02, 10 and 20 are rewritten with their
    // print forms; until then the texts already stored stay.
    addExtFilePackageType();
    addExecutionPeriods();
    replaceExpiryDateCheck();
    retypeChangeLogP5();
    replaceInformationRequestCheck();
    addReferenceColumns();
    // Has to come before addTransitTree: it deletes the categories above 49, which would include
    // the freshly written 50 to 69.
    rebuildDepositoryTree();
    addTransitTree();
    InstallXmlTemplatesV1();
    RegisterSubscriptionList();
    ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_templates (print_form_id) values (26)"), QString());
    ExecuteStatement(QStringLiteral("update order_descriptors set print_form_id = 26 where order_desc_id = 65"));
}
