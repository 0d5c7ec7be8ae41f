/*
 * Registers one order type by running five steps in a fixed order: body table, kind and
 * descriptor, texts and pages, template and file type, categories. Each step leans on rows of the
 * earlier ones: links, pages and the template binding name descriptor 202, and the list queries
 * look for the ASADVICE kind. The SQL and XML texts are constants at the top, stored in the
 * database for later use. Inserts without an update text are followed by a separate update where
 * an existing row must also get the value.
 */
#include "updatelib/steps/ConsentNoticeRegistration.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/DocCategory.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CorporateActionCategorySql.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/RegistrationSetSupport.h"
#include "updatelib/steps/RestrReportRegistration.h"
#include "updatelib/steps/StepSupport.h"

#include <QVariantList>

#include <memory>

namespace {

constexpr int kDescriptor_ConsentNoticeRegistration = 202;
constexpr int kPrintForm_ConsentNoticeRegistration = 62;

// The placeholders are filled in order: the SIGN_FIO text, the SIGN_POS text, the document id. The
// first two already stand in quotes. A document without a row in as_advice gives no row, because
// the join is an inner one.
const char kReportSql[] =
    "select d.id, d.doc_id, d.DEPOSIT_C, d.CONTRAG_C, d.CONTR_D_ID, d.CREATEDATE, d.ORDER_T_ID, d.EXECUTE_DT, "
    "d.EXPIRAT_DT, d.REG_N, d.REG_DT, d.REJECTED, d.OPERAT_N, d.DEPOSIT_N, d.CONTRAG_N, aa.REFERENCE, "
    "'%s' AS SIGN_FIO, '%s' AS SIGN_POS from v_main_rpt d inner join as_advice aa on d.doc_id = aa.doc_id "
    "where 1=1 AND d.doc_id = %d";

// The placeholders are the target table, the new document id, the source table and the source
// document id. Copying document 15 to 40 selects 40 as DOC_ID from the row where DOC_ID=15; the
// corporate action and the reference are carried over unchanged.
const char kCopySql[] =
    " insert into %s (DOC_ID, corp_action_id, REFERENCE) select %d as DOC_ID, corp_action_id, REFERENCE from %s "
    "where DOC_ID=%d ";

// The aliases reg_num, deponent_code, reference, date and state are the field names used in
// kXmlTemplate, so renaming one means changing both texts. A document of another order type gives
// no row.
const char kXmlSql[] =
    "SELECT   d.doc_num AS reg_num,   d.doc_date AS date,   CONTRAG_C AS deponent_code,   aa.reference AS "
    "reference,   '' as state FROM   ((DOCUMENTS d INNER JOIN orders o ON d.doc_id = o.doc_id)     INNER JOIN "
    "order_descriptors od ON o.order_desc_id = od.order_desc_id)     INNER JOIN as_advice aa ON d.doc_id = "
    "aa.doc_id WHERE   od.order_type_id = 'ASADVICE' AND d.doc_id = %d";

// Each field in <#...> takes its value from the column of the same name in kXmlSql; the state
// attribute of the root element is fixed text and separate from the state field.
const char kXmlTemplate[] =
    "<?xml version=\"1.0\" encoding=\"Windows-1251\"?> <cons_notice state = \"ORIG_TO_KVB\">   <#reg_num>   "
    "<#deponent_code>   <#reference>   <#date type=DATE>   <#state> </cons_notice> ";

// Shows orders 62 and 63 as DIRECT and the consent notices as ASADVICE, whatever
// documents.doc_type holds; an order of type 62 stored as ORDER is read as DIRECT. The left joins
// keep documents that have no order. PostgreSQL lets "create or replace view" only add columns at
// the end, so the present names, order and types have to stay.
const char kDocumentsExtView[] =
    "create or replace view v_documents_ext as SELECT d.doc_id, d.doc_date, ( CASE WHEN od.order_type_id IN ( '62', "
    "'63' ) THEN 'DIRECT' WHEN od.order_type_id IN ( 'ASADVICE' ) THEN 'ASADVICE' ELSE d.doc_type END) AS doc_type, "
    "d.doc_status, d.keep_status, d.doc_num, d.doc_read FROM  (documents  AS d LEFT JOIN orders  AS o ON d.doc_id = "
    "o.doc_id ) LEFT JOIN order_descriptors  AS od ON od.order_desc_id = o.order_desc_id ";

// Reads v_documents_ext rather than documents, so both the filter and the kind's description work
// on the derived doc_type. The view has to be created before this query is run.
const char kKvbDocFlowSql[] =
    "select d.doc_date, d.doc_num, d.doc_status, d.doc_id, ds.description, d.doc_type,  dt.description as "
    "doc_type_str, d.keep_status, d.doc_read from (((v_documents_ext AS d left join reports AS r ON r.doc_id = d.doc_id) left join orders AS o "
    "ON o.doc_id = d.doc_id) left join doc_status ds ON ds.doc_status = d.doc_status) left join doc_types dt ON "
    "dt.doc_type = d.doc_type WHERE d.doc_type IN ('ORDER','REPORT', 'INFOLET', "
    "'OWNREQ','UVED','NPTI','OWNERNOT','OLADVICE','CORPACT','DIRECT', 'ASADVICE' )";

// The collection-of-list orders (62, 63 and the consent notices), of one keep
// status or, with none given, of all (the list adds the chosen one): each
// column from order 62 where it has a value, else from order 63.
QString collectionOrdersInnerSql(const QString& keepStatus)
{
    // The closing %1 becomes nothing for an empty status and a condition on d.keep_status for a
    // given one such as DEL. Both order bodies are left joined, so an order with neither still
    // gives a row with nulls in those columns. The finish date is found through order 62's
    // reference alone and is null for an order without that body.
    return QStringLiteral(
               "SELECT d.doc_id, d.doc_num, d.doc_date, d.doc_status, d.keep_status, d.doc_read, ord_dcs.order_type_id AS order_type, "
               "ds.description AS doc_status_desc, ord.REG_N AS reg_num, ord.REG_DT AS reg_date, "
               "ord62.message_function AS c_destination, ca.FINISH_DAT AS finish_red, ord62.total_rest AS total_rest, "
               "CASE WHEN ord62.issuer_name IS NULL THEN ord63.issuer_name ELSE ord62.issuer_name END AS issuer_nam, "
               "CASE WHEN ord62.record_date IS NULL THEN ord63.FIX_DAT ELSE ord62.record_date END AS fixing_dat, "
               "CASE WHEN ord62.account_code IS NULL THEN ord63.depo_acc_c ELSE ord62.account_code END AS account_code, "
               "CASE WHEN ord62.corporate_action_code IS NULL THEN ord63.corp_t_c ELSE ord62.corporate_action_code END "
               "AS c_d_code, "
               "CASE WHEN cod.display_value IS NULL THEN ord63.corp_t_n ELSE cod.display_value END AS c_d_code_desc, "
               "CASE WHEN ord62.corporate_action_reference_kvb IS NULL THEN ord63.REFERENC ELSE "
               "ord62.corporate_action_reference_kvb END AS reference "
               "FROM ((((((((documents d INNER JOIN doc_status ds ON d.doc_status = ds.doc_status) "
               "INNER JOIN doc_keep_status dks ON d.keep_status = dks.keep_status) "
               "INNER JOIN doc_types dt ON d.doc_type = dt.doc_type) "
               "INNER JOIN orders ord ON d.doc_id = ord.doc_id) "
               "INNER JOIN order_descriptors ord_dcs ON ord.order_desc_id = ord_dcs.order_desc_id) "
               "LEFT JOIN v_order63_rpt ord63 ON d.doc_id = ord63.doc_id) "
               "LEFT JOIN ol_order62 ord62 ON d.doc_id = ord62.doc_id) "
               "LEFT JOIN ol_corp_actions ca ON ord62.corporate_action_reference_kvb=ca.REFERENCE) "
               "LEFT JOIN v_partad_dict_evnt cod ON ord62.corporate_action_code = cod.kvb_code "
               "WHERE ord_dcs.order_type_id IN ('62', '63', 'ASADVICE')%1")
        .arg(keepStatus.isEmpty() ? QString() : QStringLiteral(" AND d.keep_status = %1").arg(StepLiteral(keepStatus)));
}

void createBodyTable()
{
    // The answer is kept before the query is closed, and the query is closed before the table is
    // created.
    const bool exists = TableExists(QStringLiteral("as_advice"));
    CloseQuery();
    // An existing table is left untouched, so a column added to this text would not reach a
    // database that already has as_advice. The primary key allows one body row per document, and
    // both foreign keys need documents and ol_corp_actions to exist first.
    if (!exists)
        ExecuteStatement(QStringLiteral(
            "create table as_advice (doc_id integer, corp_action_id integer, REFERENCE varchar(30), "
            "constraint pk_as_advice primary key (doc_id), constraint fk_as_advice_doc foreign key (doc_id) "
            "references documents, constraint fk_as_advice_act foreign key (corp_action_id) references ol_corp_actions)"));
}

void registerKindAndDescriptor()
{
    const QString name = QString::fromUtf8("Уведомление о согласии");
    ExecuteInsertOrUpdate(
        QStringLiteral("insert into doc_types (doc_type, description, filtered) values ('ASADVICE', %1, 1)").arg(StepLiteral(name)),
        QString());
    ExecuteInsertOrUpdate(QStringLiteral("insert into order_codes (order_type_id, order_name, period, doc_type) "
                                         "values ('ASADVICE', %1, 0, 'ORDER')")
                              .arg(StepLiteral(name)),
                          QString());
    // The insert above carries no update text, so this statement gives an order code that was
    // already there the same document type.
    ExecuteStatement(QStringLiteral("update order_codes set doc_type = 'ORDER' where order_type_id = 'ASADVICE'"));
    // The print form gets its row before the descriptor below and the rpt_rel_od row refer to its
    // number.
    ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_templates (print_form_id) values (%1)").arg(kPrintForm_ConsentNoticeRegistration), QString());
    // The values fill the placeholders of the shared insert text by position, so their order must
    // follow that text.
    ExecuteInsertOrUpdateFmt(GetOrderDescriptorInsertSql(),
                             {kDescriptor_ConsentNoticeRegistration, QStringLiteral("ASADVICE"), QStringLiteral("as_advice"), -1, kPrintForm_ConsentNoticeRegistration, 999},
                             QString(), {});
}

void registerTextsAndPages()
{
    // A repeated run writes the texts again, so a changed constant reaches existing databases.
    // Each text is stored before the link that names it.
    UpsertSqlText(QStringLiteral("reportAA"), QString::fromLatin1(kReportSql));
    UpsertSqlText(QStringLiteral("AA_CPY"), QString::fromLatin1(kCopySql));
    AddSqlLink(kDescriptor_ConsentNoticeRegistration, QStringLiteral("reportAA"), QStringLiteral("RPT"), 0);
    AddSqlLink(kDescriptor_ConsentNoticeRegistration, QStringLiteral("AA_CPY"), QStringLiteral("CPY"), 0);
    // Pairs descriptor 202 with print form 62; registerKindAndDescriptor has to have inserted both
    // by now.
    ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive) values (%1, %2, 'Y')")
                              .arg(kDescriptor_ConsentNoticeRegistration)
                              .arg(kPrintForm_ConsentNoticeRegistration),
                          QString());

    // FlagLiteral gets the table and column and supplies the literal for "true" here, while
    // rpt_rel_od.isactive and order_codes.in_use are written as a plain 'Y'.
    ExecuteStatement(QStringLiteral("update order_descriptors set isactive = %1 where order_desc_id = %2")
                         .arg(FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), true))
                         .arg(kDescriptor_ConsentNoticeRegistration));
    ExecuteStatement(QStringLiteral("update order_codes set in_use = 'Y' where order_type_id = 'ASADVICE'"));

    // The counter starts at 0 on the first run only. No update text is given, since setting the
    // value back would hand out numbers already used.
    ExecuteInsertOrUpdate(QStringLiteral("insert into s_counters (counter_id, counter_date, counter_value, system, caption, "
                                         "period) values ('ASADVICE_NUM', %1, 0, 'N', %2, '3')")
                              .arg(CounterDateNow(), StepLiteral("Нумератор уведомления о согласии")),
                          QString());

    // The files page follows the history page: two pages of one number would
    // leave the edit window to pick one of them.
    AddOrderPage(kDescriptor_ConsentNoticeRegistration, QStringLiteral("regform"), 0);
    AddOrderPage(kDescriptor_ConsentNoticeRegistration, QStringLiteral("AsAdvice"), 2);
    AddOrderPage(kDescriptor_ConsentNoticeRegistration, QStringLiteral("history"), 3);
    AddOrderPage(kDescriptor_ConsentNoticeRegistration, QStringLiteral("files"), 4);

    UpsertSqlText(QStringLiteral("xmlASADVICE"), QString::fromLatin1(kXmlSql));
    AddSqlLink(kDescriptor_ConsentNoticeRegistration, QStringLiteral("xmlASADVICE"), QStringLiteral("XML"), 0);
}

void registerTemplateAndFileType()
{
    // The template keeps its row (and id) on a repeated run; its text and
    // format version are written again.
    const QString text = StepLiteral(kXmlTemplate);
    // The row is identified by name and template version 1, and the update touches that row alone.
    // Both statements take the same quoted text, so a first and a repeated run end with the same
    // template.
    ExecuteInsertOrUpdate(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, "
                                         "xml_version) values ('ASADVICE', %1, 1, '1')")
                              .arg(text),
                          QStringLiteral("update xml_templates set xml_template = %1, xml_version = '1' where "
                                         "xml_template_name = 'ASADVICE' and xml_template_version = 1")
                              .arg(text));
    // Comes after the template is stored, because the binding refers to it by name and version 1.
    SetDescriptorXmlTemplate(QStringLiteral("ASADVICE"), 1, kDescriptor_ConsentNoticeRegistration);

    ExecuteInsertOrUpdate(QStringLiteral("insert into file_types (file_type, description, file_name_template) values "
                                         "('ASADVXML', %1, 'p:dd::m::n:.xml')")
                              .arg(StepLiteral("Уведомление о согласии")),
                          QString());
    // Replaces the name template the insert has just written, so new and existing rows both end
    // with 'p:dd::m::n4:.xml'. A change to the pattern has to be made here to last.
    ExecuteStatement(QStringLiteral("update file_types set file_name_template ='p:dd::m::n4:.xml' where file_type = 'ASADVXML'"));
}

void updateCategories()
{
    // Goes first, because the document flow query stored below selects from this view.
    ExecuteStatement(QString::fromLatin1(kDocumentsExtView));

    const QString docFlow = QString::fromUtf8("Документооборот с КВБ");
    const QString collection = QString::fromUtf8("Сбор списка владельцев ценных бумаг");
    const QString orders = QString::fromUtf8("Распоряжения по сбору списка");
    const std::unique_ptr<TDocCategory> cat = TDocCategory::CreateDocCategory();
    // The callback runs only for a category that was found and works through the same cat object,
    // so it must not outlive this function.
    cat->EditIfFound(docFlow, QString(), [&] { cat->UpdateSQLStr(QString::fromLatin1(kKvbDocFlowSql)); });

    const QStringList kinds{QStringLiteral("NPTI"),    QStringLiteral("OLADVICE"), QStringLiteral("CORPACT"),
                            QStringLiteral("OWNREQ"),  QStringLiteral("OWNERNOT"), QStringLiteral("DIRECT"),
                            QStringLiteral("RESTREP")};
    QStringList workKinds = kinds;
    // The work list gets ASADVICE as an eighth kind, in second place. The archive list keeps the
    // seven kinds and takes the notices through the extra select that the last argument switches
    // on.
    workKinds.insert(1, QStringLiteral("ASADVICE"));
    SetCorporateActionListsSql(workKinds, kinds, true);

    // The category is looked up under its parent. The collection query is wrapped as d, so
    // conditions added after "WHERE 1=1" can use its result columns, such as reg_num, instead of
    // the inner table names.
    cat->EditIfFound(orders, collection, [&] {
        cat->UpdateSQLStrAccOrSQL(QString(), QStringLiteral("SELECT * FROM (%1) d WHERE 1=1")
                                                 .arg(collectionOrdersInnerSql(QString())));
    });
    // Here the keep status is fixed to DEL inside the inner query, and the columns are listed one
    // by one because doc_read is given out as doc_read1. The other columns keep the names of the
    // inner query.
    cat->EditIfFound(QString::fromUtf8("Удаленные"), orders, [&] {
        cat->UpdateSQLStrAccOrSQL(
            QString(),
            QStringLiteral("SELECT d.doc_id, d.doc_num, d.doc_date, d.doc_status, d.doc_read AS doc_read1, d.order_type, "
                           "d.doc_status_desc, d.reg_num, d.reg_date, d.c_destination, d.finish_red, d.total_rest, "
                           "d.issuer_nam, d.fixing_dat, d.account_code, d.c_d_code, d.c_d_code_desc, d.reference "
                           "FROM (%1) d WHERE 1=1")
                .arg(collectionOrdersInnerSql(QStringLiteral("DEL"))));
    });
}

} // namespace

void RegisterConsentNotice()
{
    // The order matters: the descriptor names the body table, the texts, pages and template are
    // attached to the descriptor, and the categories come last because they list the new kind.
    createBodyTable();
    registerKindAndDescriptor();
    registerTextsAndPages();
    registerTemplateAndFileType();
    updateCategories();
}
