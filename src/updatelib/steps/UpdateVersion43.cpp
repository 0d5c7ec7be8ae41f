// Version 43: format versions of the XML templates, settlement places, the code
// lists of the registrar's format, the base documents of transfer orders, the
// formats 35 version 3 and 36 version 2 (descriptors 133 to 138), report-list
// columns, and the registrar's-format documents of version 1.2 (descriptors 139
// to 145).
#include "updatelib/VersionStep.h"

#include "core/data/SqlDialect.h"
#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/CategoryRows.h"
#include "updatelib/steps/JetStepHelpers.h"
#include "updatelib/steps/RegistrationSetSupport.h"
#include "updatelib/steps/StepSupport.h"

#include <QByteArray>
#include <QSqlQuery>
#include <QStringList>

namespace {

void templateFormatVersions()
{
    // The test covers the fill as well as the column. On a repeated run the versions are left
    // alone, so a text version such as '1.2', which has no integer twin, is not overwritten.
    if (!ColumnExists(QStringLiteral("xml_templates"), QStringLiteral("xml_version"))) {
        AddColumn(QStringLiteral("xml_templates"), QStringLiteral("xml_version varchar(6)"));
        // Old templates take their integer version as text, so 3 becomes '3' and they can be found
        // by xml_version like the new ones. The fill precedes the unique index so that the index
        // is checked against real values and not against nulls.
        ExecuteStatement(QStringLiteral("update xml_templates set xml_version = xml_template_version::text "
                                        "where xml_version = '' or xml_version is null"));
        ExecuteIfNotExists(
            QStringLiteral("create unique index XmlTemplateNameVersion2 on XML_Templates (xml_template_name, xml_version)"));
    }
}

void registrarCodeLists()
{
    ExecuteIfNotExists(QStringLiteral(
        "create table settl_places (settl_place_id integer not null, person_code varchar(12), settl_bic varchar(11), "
        "settl_name varchar(120), in_use varchar(1), constraint settl_places$PrimaryKey primary key (settl_place_id))"));
    // The key joins list and code, so the same code may stand in several lists. It is also what
    // makes the insert below skip a code its list already has.
    ExecuteIfNotExists(QStringLiteral(
        "create table partad_dicts (partad_dict_id varchar(4) not null, kvb_code varchar(12) not null, "
        "partad_code varchar(12), display_value varchar(255), swift_code varchar(12), swift_name varchar(128), "
        "input_swift varchar(1), base_price varchar(1), base_agreem varchar(1), base_kvb_code varchar(1), "
        "base_unique_ord varchar(1), display_order integer, in_use varchar(1), "
        "constraint partad_dicts$PrimaryKey primary key (partad_dict_id, kvb_code))"));
    // Added apart from the create statement, so a table that was already there gets the column
    // too. It must come before the view is built, because select * takes in the columns present at
    // that moment.
    AddColumn(QStringLiteral("partad_dicts"), QStringLiteral("fixed_name varchar(1)"));

    // Each pair gives the list id to write and the field_name to read from display_values. A value
    // 'X' under ACCOUNT_TYPE becomes list ACCT with both kvb_code and partad_code set to 'X'. An
    // id may have at most four characters, the width of partad_dict_id.
    const std::pair<const char*, const char*> lists[] = {
        {"CODI", "CODING_ORG"},     {"SCHM", "CODING_SCHEM"},    {"ACCT", "ACCOUNT_TYPE"},
        {"DOCT", "BASE_DOC_TYPE"},  {"BLOK", "BLOCK_TYPE"},      {"BASE", "CONTRACT_TYPE"},
        {"LEGL", "DOC_TYPE_LEGL"},  {"INST", "FIN_INSTR_TYPE"},  {"INDV", "DOC_TYPE_INDV"},
        {"PERS", "PERSON_TYPE"},    {"SCAT", "SEC_CAT_TYPE"},    {"SCLS", "SEC_CLASS_TYPE"},
        {"STAT", "STAT_TYPE"},      {"TRAN", "TRANS_TYPE"},      {"INFR", "INFORMATION_INDICATOR"},
        {"EVNT", "CORP_ACTION_EVENT"},
    };
    // A code the list already holds keeps its row; the others of the list go in.
    for (const auto& [list, field] : lists)
        ExecuteStatement(QStringLiteral("insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, "
                                        "display_order, in_use) select %1, field_value, field_value, display_value, 0, in_use "
                                        "from display_values where group_id = 'owner_list' and field_name = %2 "
                                        "on conflict do nothing")
                             .arg(StepLiteral(list), StepLiteral(field)));
    // The view is dropped and made again so that it picks up fixed_name. The tolerant call is for
    // the first run, when there is no view to drop.
    ExecuteTolerant(QStringLiteral("drop view v_partad_dicts"));
    ExecuteIfNotExists(QStringLiteral("create view v_partad_dicts as select * from partad_dicts where in_use = 'Y'"));
}

void directoryColumns_v43()
{
    AddColumn(QStringLiteral("contragents"), QStringLiteral("bic varchar(11)"));
    // Setting every security to 'N' belongs to the moment the column is created. Outside this test
    // a repeated run would wipe out flags set to another value since then.
    if (!ColumnExists(QStringLiteral("securities"), QStringLiteral("kvb_dcc_bridge"))) {
        AddColumn(QStringLiteral("securities"), QStringLiteral("kvb_dcc_bridge varchar(1)"));
        ExecuteStatement(QStringLiteral("update securities set kvb_dcc_bridge = 'N'"));
    }
    // The additional information becomes a memo in place: the column keeps its
    // values, with no table copy to lose them in between.
    RetypeColumnToMemo(QStringLiteral("pg_InstToDeliver"), QStringLiteral("add_info"));
    RetypeColumnToMemo(QStringLiteral("pg_ReqForStatement"), QStringLiteral("add_info"));

    const char* const forms[] = {"Некоммерческое партнерство",         "Закрытое акционерное общество",
                                 "Открытое акционерное общество",      "Общество с ограниченной ответственностью",
                                 "Унитарное предприятие",              "Паевой инвестиционный фонд",
                                 "Государственное учреждение",         "Филиал",
                                 "Представительство",                  "Индивидуальный предприниматель"};
    // The code is the position in the list above, written as text: '0' for the first form, '9' for
    // the last. A new form therefore goes at the end, since one put in between would shift the
    // codes of those after it.
    int code = 0;
    for (const char* form : forms)
        ExecuteInsertOrUpdate(QStringLiteral("insert into display_values (group_id, field_name, field_value, display_value) "
                                             "values ('org_legal_form', 'org_legal_form', '%1', %2)")
                                  .arg(code++)
                                  .arg(StepLiteral(form)),
                              QString());
}

bool categoryExists(int id)
{
    QSqlQuery& q = OpenQuery(QStringLiteral("select 1 from doc_categories where doc_category_id = %1").arg(id));
    // The answer is taken before the query is closed, and the query is closed before returning,
    // because the callers go straight on to other statements.
    const bool found = q.next();
    CloseQuery();
    return found;
}

// A list column with its place in the grid; one the category has stays.
void addOrderedColumn(int category, const char* field, const char* caption, const char* sortColumn, int orderBy)
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into doc_list_columns (doc_category_id, field_name, column_name, sort_column, "
                                         "orderby) values (%1, %2, %3, %4, %5)")
                              .arg(category)
                              .arg(StepLiteral(field), StepLiteral(caption), StepLiteral(sortColumn))
                              .arg(orderBy),
                          QString());
}

void reportLists()
{
    // A category may be absent from a database, and a column for it would then belong to nothing.
    // The alias oc has to come from the stored queries of these categories, which this step does
    // not rewrite.
    for (int category : {24, 25}) {
        if (!categoryExists(category))
            continue;
        AddListColumn(category, QStringLiteral("order_type_id"), QString::fromUtf8("Код операции"), QStringLiteral("oc.order_type_id"));
        AddListColumn(category, QStringLiteral("order_name"), QString::fromUtf8("Наименование операции"), QStringLiteral("oc.order_name"));
    }
    // Shared by the queries of categories 32 and 30, both of which must call the reports table r.
    // A report with no order_doc_id shows 'Нет', one with a number there shows 'Да'.
    const QString toOrder = QString::fromUtf8("case when r.order_doc_id is null then 'Нет' else 'Да' end as to_order");
    // The left join to orders keeps reports without an order in the list, with the order fields
    // empty. The order type is compared as text: '35/1' lies between '0' and '4' and '5RESTR03'
    // between '5' and '9Z', while '4RESTR01' sorts after '4' and before '5' and so belongs to
    // category 30.
    ExecuteStatement(
        QStringLiteral("update doc_categories set SQL_str = %1 where doc_category_id = 32")
            .arg(StepLiteral(QStringLiteral("select r.report_id, r.order_doc_id, r.out_form, r.maker_code, r.reciv_code, r.person_code, "
                                    "r.order_reg_no, r.order_reg_no_sgd, r.order_reg_date_sgd, r.order_t_id, r.order_t_n, "
                                    "d.doc_id, d.doc_date, d.doc_num, d.doc_status, ")
                     + toOrder
                     + QStringLiteral(", ds.description as status_name, o.depo_acc_code, o.contragent, o.sec_code_count, "
                                      "o.secur_name from ((documents d inner join reports r on r.doc_id = d.doc_id) inner join "
                                      "doc_status ds on ds.doc_status = d.doc_status) left join orders o on o.doc_id = "
                                      "r.order_doc_id where d.doc_type = 'REPORT' and d.keep_status = 'WORK' and (r.order_t_id "
                                      "between '0' and '4' or r.order_t_id between '5' and '9Z') "))));
    // The update above simply matches no row when category 32 is absent, but the inserts below
    // would leave columns without a category, so they need the test. Their sort expressions use
    // the alias o from the new query.
    if (categoryExists(32)) {
        addOrderedColumn(32, "depo_acc_code", "Номер счета депо", "o.depo_acc_code", 11);
        addOrderedColumn(32, "contragent", "Контрагент", "o.contragent", 12);
        addOrderedColumn(32, "sec_code_count", "Депозитарный код ц/б. Количество", "o.sec_code_count", 13);
        addOrderedColumn(32, "secur_name", "Наименование ц/б", "o.secur_name", 14);
    }
    // Built like the query of category 32 with the text range '4' to '5'. Of the order fields it
    // selects the account and the security name, so just these two columns are added below, at the
    // same places 11 and 14.
    ExecuteStatement(
        QStringLiteral("update doc_categories set SQL_str = %1 where doc_category_id = 30")
            .arg(StepLiteral(QStringLiteral("select r.report_id, r.out_form, r.maker_code, r.reciv_code, r.person_code, d.doc_id, "
                                    "d.doc_date, d.doc_num, d.doc_status, r.order_reg_no, r.order_reg_no_sgd, r.order_t_id, "
                                    "r.order_t_n, ")
                     + toOrder
                     + QStringLiteral(", ds.description as status_name, o.depo_acc_code, o.secur_name from ((documents d "
                                      "inner join reports r on r.doc_id = d.doc_id) inner join doc_status ds on ds.doc_status = "
                                      "d.doc_status) left join orders o on o.doc_id = r.order_doc_id where d.doc_type = "
                                      "'REPORT' and d.keep_status = 'WORK' and r.order_t_id between '4' and '5' "))));
    if (categoryExists(30)) {
        addOrderedColumn(30, "depo_acc_code", "Номер счета депо", "o.depo_acc_code", 11);
        addOrderedColumn(30, "secur_name", "Наименование ц/б", "o.secur_name", 14);
    }
    for (int category : {60, 63, 64})
        for (const char* filter : {"Date", "Status"})
            InsertRowUnlessPresent(QStringLiteral("doc_filters"), {QStringLiteral("doc_category"), QStringLiteral("filter_mnemonic")},
                                   {QString::number(category), StepLiteral(filter)}, 2);
    // The status EXPORT is described here before the loop below allows it for documents of type
    // TRANZIT.
    ExecuteInsertOrUpdate(
        QStringLiteral("insert into doc_status (doc_status, description, filtered) values ('EXPORT', %1, 1)").arg(StepLiteral("Выгружено")),
        QString());
    for (const char* status : {"EXPORT", "RECPR"})
        InsertRowUnlessPresent(QStringLiteral("doc_type2status"), {QStringLiteral("doc_type"), QStringLiteral("doc_status")},
                               {StepLiteral("TRANZIT"), StepLiteral(status)}, 2);
}

// Stores a template under its integer version and its text version together. For a template
// already stored, the second statement replaces the text and leaves xml_version as it is. The row
// is matched by name and integer version, so both versions passed in must mean the same edition.
void addTemplateWithXmlVersion(const char* name, const QString& text, int version, const char* xmlVersion)
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, "
                                         "xml_version) values (%1, %2, %3, %4)")
                              .arg(StepLiteral(name), StepLiteral(text))
                              .arg(version)
                              .arg(StepLiteral(xmlVersion)),
                          QStringLiteral("update xml_templates set xml_template = %2 where xml_template_name = %1 and "
                                         "xml_template_version = %3")
                              .arg(StepLiteral(name), StepLiteral(text))
                              .arg(version));
}

// Squeezes each run of white space, line breaks included, into one blank, so the stored statement
// is a single line. A script must therefore not use "--" comments, which would swallow the rest of
// it, nor rely on several blanks inside a quoted text.
QString stepSql(const char* id)
{
    return LoadScriptResource(QStringLiteral("steps/v43/%1.sql").arg(QLatin1String(id))).simplified();
}

// Ties a stored statement to a descriptor by id, with the type saying what it serves: XML, RPT or
// CPY here. The link holds no text, so a statement updated later needs no new links.
void linkSql_v43(int desc, const char* sqlId, const char* type)
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into SQL_descriptors (order_desc_id, sql_id, sql_type, num) values (%1, %2, %3, 0)")
                              .arg(desc)
                              .arg(StepLiteral(sqlId), StepLiteral(type)),
                          QString());
}

// Goes from the tables to the descriptors and then to what hangs on them: relations, views,
// checks, templates and statements. The relations need both ends stored first, because of the
// foreign keys version 42 put on rpt_rel_od.
void formats35And36()
{
    // Despite its name the list serves both tables: the same seven columns go into order35 here
    // and into order36 below.
    const char* const added35[] = {"person_bic varchar(11)",    "pr_client_code varchar(14)", "pr_client_name varchar(254)",
                                   "pr_client_bic varchar(11)", "pr_client_acc varchar(35)",  "deponent_bic varchar(11)",
                                   "security_isin varchar(12)"};
    for (const char* column : added35)
        AddColumn(QStringLiteral("order35"), QString::fromLatin1(column));
    AddColumn(QStringLiteral("order36"), QStringLiteral("pr_jur_or_ind varchar(1)"));
    AddColumn(QStringLiteral("order36"), QStringLiteral("receiver_code varchar(14)"));
    for (const char* column : added35)
        AddColumn(QStringLiteral("order36"), QString::fromLatin1(column));
    // Called once the new columns are in, so that they are part of the tables by then.
    AllowZeroLengthForTable(QStringLiteral("order35"));
    AllowZeroLengthForTable(QStringLiteral("order36"));
    ChangeNVarCharColumnLength(QStringLiteral("order36"), QStringLiteral("acc_type"), 2, true);

    // A key of its own, apart from doc_id, lets one document have several base documents. The
    // foreign key that follows ties each row to an existing document.
    ExecuteIfNotExists(QStringLiteral(
        "create table order_doc_bases (order_doc_base_id integer not null, doc_id integer not null, kvb_code varchar(4), "
        "partad_code varchar(4), doc_name varchar(128), ddoc_num varchar(16), ddoc_date timestamp(3), "
        "constraint order_doc_bases$PrimaryKey primary key (order_doc_base_id))"));
    ExecuteIfNotExists(QStringLiteral("alter table order_doc_bases add constraint xak_reg_docs foreign key (doc_id) "
                                      "references documents (doc_id)"));
    InitCounter(QStringLiteral("order_doc_base_id"), QStringLiteral("order_doc_bases"));

    for (int form : {50, 51})
        ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_templates (print_form_id) values (%1)").arg(form), QString());
    struct Descriptor {
        int id;
        const char* orderType;
        const char* table;
        int printForm;
    };
    // Three order types share each body table and print form. Note that 134 is type 37 and 135 is
    // type 35/1, an order that matters wherever descriptors are paired below.
    const Descriptor descriptors[] = {{133, "35", "order35", 50},   {134, "37", "order35", 50}, {135, "35/1", "order35", 50},
                                      {136, "36", "order36", 51},   {137, "38", "order36", 51}, {138, "38/1", "order36", 51}};
    const QString inactive = FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), false);
    // The descriptors go in inactive and with template_id -1. Their templates are bound further
    // down by name and text version, once the template rows exist.
    for (const Descriptor& d : descriptors)
        ExecuteInsertOrUpdate(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, body_table, template_id, "
                                             "print_form_id, editor_version, isactive) values (%1, %2, %3, -1, %4, 1, %5)")
                                  .arg(d.id)
                                  .arg(StepLiteral(d.orderType), StepLiteral(d.table))
                                  .arg(d.printForm)
                                  .arg(inactive),
                              QString());
    // The first element spells out std::pair so that the element type can be deduced; the bare
    // braces after it take that type.
    for (const auto& [desc, form] : {std::pair{133, 50}, {135, 50}, {134, 50}, {136, 51}, {137, 51}, {138, 51}})
        ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive) values (%1, %2, 'Y')")
                                  .arg(desc)
                                  .arg(form),
                              QString());

    // These two deletes take away the pages of the main types from the descriptors that have pages
    // of their own in the list below: 37_4 and 351_4 for 134 and 135, and 38_4 for both 137 and
    // 138.
    ExecuteStatement(QStringLiteral("delete from order_views where editor_uid = '36_4' and order_desc_id in (137, 138)"));
    ExecuteStatement(QStringLiteral("delete from order_views where editor_uid = '35_4' and order_desc_id in (135, 134)"));
    const std::pair<int, const char*> pages[] = {{133, "35_4"},  {134, "37_4"}, {135, "351_4"},
                                                 {136, "36_4"},  {137, "38_4"}, {138, "38_4"}};
    for (const auto& [desc, uid] : pages)
        AddStandardOrderViews(desc, QString::fromLatin1(uid));

    // Each new descriptor starts from the field checks of an older one. The pairs are not in step
    // for format 35: 115 goes to 135 and 116 to 134.
    for (const auto& [from, to] : {std::pair{114, 133}, {115, 135}, {116, 134}, {80, 136}, {81, 137}, {82, 138}})
        CopyOrderChecks(from, to);
    // Must follow the copying. Run before it, the delete would find nothing and the copy would
    // bring these checks in afterwards.
    ExecuteStatement(QStringLiteral("delete from order_checks where (order_desc_id = 136 and field_name = 'acc_type') or "
                                    "(order_desc_id in (137, 138) and field_name = 'recv_acc_c')"));

    addTemplateWithXmlVersion("MF035", LoadScriptResource(QStringLiteral("steps/v43/MF035.xml")).trimmed(), 3, "3");
    addTemplateWithXmlVersion("MF036", LoadScriptResource(QStringLiteral("steps/v43/MF036.xml")).trimmed(), 2, "2");
    addTemplateWithXmlVersion("PERSON_DOCS", LoadScriptResource(QStringLiteral("steps/v43/PERSON_DOCS.xml")).trimmed(), 1, "1");
    addTemplateWithXmlVersion("PERSON_DOC", LoadScriptResource(QStringLiteral("steps/v43/PERSON_DOC.xml")).trimmed(), 1, "1");
    addTemplateWithXmlVersion("DOCUMENTS", LoadScriptResource(QStringLiteral("steps/v43/DOCUMENTS.xml")).trimmed(), 1, "1");
    addTemplateWithXmlVersion("DOCUMENT", LoadScriptResource(QStringLiteral("steps/v43/DOCUMENT.xml")).trimmed(), 1, "1");
    // The binding looks for the template by name and text version, so the rows have to be stored
    // first.
    for (int desc : {133, 134, 135})
        SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF035"), QStringLiteral("3"), desc);
    for (int desc : {136, 137, 138})
        SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF036"), QStringLiteral("2"), desc);

    InsertStoredSql(QStringLiteral("XML35_v3"), stepSql("XML35_v3"));
    for (int desc : {133, 134, 135})
        linkSql_v43(desc, "xml35_v3", "XML");
    const std::pair<const char*, const char*> texts[] = {{"xml36_v2", "XML"},   {"report35_4", "RPT"}, {"report36_4", "RPT"},
                                                         {"copy35_4", "CPY"},   {"copy36_4", "CPY"}};
    for (const auto& [id, type] : texts) {
        // A statement already stored under this id has its text replaced, so the text from the
        // script is the one that holds after the step.
        ExecuteInsertOrUpdate(QStringLiteral("insert into SQLs (SQL_ID, SQL_STR, DESCRIPTION, SEC_ID) values (%1, %2, '', '')")
                                  .arg(StepLiteral(id), StepLiteral(stepSql(id))),
                              QStringLiteral("update SQLs set SQL_STR = %2 where SQL_ID = %1").arg(StepLiteral(id), StepLiteral(stepSql(id))));
        // The descriptors are chosen from the digits in the id: "report35_4" contains 35 and goes
        // to 133, 135 and 134, while "xml36_v2" does not and goes to 136, 137 and 138. An id added
        // to the list without 35 in it counts as one of format 36.
        const bool of35 = QByteArray(id).contains("35");
        const int order[3] = {of35 ? 133 : 136, of35 ? 135 : 137, of35 ? 134 : 138};
        for (int desc : order)
            linkSql_v43(desc, id, type);
    }
    // From here on a row inserted without sec_price holds null there; rows already stored keep
    // their prices.
    ExecuteStatement(QStringLiteral("alter table order36 alter column sec_price set default null"));
}

void paymentNamesAndTemplates()
{
    // The three tables get the same width, so a name that fits into one of them fits into the
    // others.
    for (const char* table : {"o07_payment_req", "bank_props", "order164"})
        ChangeNVarCharColumnLength(QString::fromLatin1(table), QStringLiteral("pay_name"), 160, true);
    const std::pair<const char*, int> templates[] = {{"AA001", 3}, {"ROUBLE", 2}, {"MF164", 2}};
    for (const auto& [name, version] : templates) {
        // Here trimmed cuts white space at the ends alone, so the line breaks inside the template
        // stay, unlike the statements that stepSql loads.
        const QString text = LoadScriptResource(QStringLiteral("steps/v43/%1.xml").arg(QLatin1String(name))).trimmed();
        ExecuteInsertOrUpdate(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version) "
                                             "values (%1, %2, %3)")
                                  .arg(StepLiteral(name), StepLiteral(text))
                                  .arg(version),
                              QStringLiteral("update xml_templates set xml_template = %2 where xml_template_name = %1 and "
                                             "xml_template_version = %3")
                                  .arg(StepLiteral(name), StepLiteral(text))
                                  .arg(version));
    }
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("order01_cpy3"));
}

void registrarDocumentsV12()
{
    // The two columns tell the schemas apart by type and version, so they come before the rows
    // that use them: schema 3 as version 1.2 and the existing schema 2 as version 1.0.
    AddColumn(QStringLiteral("XML_Schemas"), QStringLiteral("schema_type varchar(12)"));
    AddColumn(QStringLiteral("XML_Schemas"), QStringLiteral("version varchar(6)"));
    ExecuteInsertOrUpdate(QStringLiteral("insert into XML_Schemas (xml_schema_id, schema_type, version) values (3, 'PARTAD', '1.2')"),
                          QString());
    ExecuteStatement(QStringLiteral("update XML_Schemas set schema_type = 'PARTAD', version = '1.0' where xml_schema_id = 2"));

    // Stored ahead of the relations below, which the foreign key on rpt_rel_od would otherwise
    // refuse.
    for (int form : {52, 53})
        ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_templates (print_form_id) values (%1)").arg(form), QString());
    const std::pair<int, const char*> descriptors[] = {{139, "4RESTR01"}, {140, "4RESTR02"}, {141, "5RESTR03"}, {142, "5RESTR04"},
                                                       {143, "5RESTR05"}, {144, "5RESTR06"}, {145, "5RESTR09"}};
    const QString inactive = FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), false);
    for (const auto& [id, orderType] : descriptors) {
        // The quotes are part of the value because it goes into the statement as it is, without
        // StepLiteral. Just 139 and 140 have a body table, the two whose add_info
        // directoryColumns_v43 turns into a memo; the other five get an empty name.
        const QString table = id == 139 ? QStringLiteral("'pg_InstToDeliver'")
                              : id == 140 ? QStringLiteral("'pg_ReqForStatement'")
                                          : QStringLiteral("''");
        ExecuteInsertOrUpdate(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, body_table, template_id, "
                                             "print_form_id, editor_version, isactive) values (%1, %2, %3, -1, 52, 1, %4)")
                                  .arg(id)
                                  .arg(StepLiteral(orderType), table, inactive),
                              QString());
    }
    // The schema is set by an update of its own, so descriptors that were stored before this run
    // receive it too.
    ExecuteStatement(QStringLiteral("update order_descriptors set xml_schema_id = 3 where order_desc_id between 139 and 145"));

    struct Relation {
        int desc;
        int form;
        const char* caption;
        const char* active;
    };
    // Form 52 is the active one for all seven descriptors. Form 53 is a second, inactive choice
    // for 139 and 140, in the same way that version 42 gives form 49 to 126 and 127. A null
    // caption is written as an SQL null.
    const Relation relations[] = {
        {139, 52, "ПФ 'Передаточное распоряжение' редакция КВБ", "Y"},
        {140, 52, "ПФ 'Распоряжение на предоставление информации' редакция КВБ", "Y"},
        {141, 52, nullptr, "Y"},
        {142, 52, nullptr, "Y"},
        {143, 52, nullptr, "Y"},
        {144, 52, nullptr, "Y"},
        {145, 52, nullptr, "Y"},
        {139, 53, "ПФ 'Передаточное распоряжение' согласно 27 Постановлению ФКЦБ", "N"},
        {140, 53, "ПФ 'Распоряжение на предоставление информации' сокращенная", "N"},
    };
    for (const Relation& r : relations)
        ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, caption, isactive) "
                                             "values (%1, %2, %3, %4)")
                                  .arg(r.desc)
                                  .arg(r.form)
                                  .arg(r.caption ? StepLiteral(r.caption) : QStringLiteral("null"), StepLiteral(r.active)),
                              QString());

    // The order of the names is the order of the descriptors 139 to 145, as the loop below counts
    // along with them. A name moved or put in between would bind every later template to the wrong
    // descriptor.
    const char* const templates[] = {"INSTRUCTION_TO_DELIVER",
                                     "REQUEST_FOR_STATEMENT",
                                     "STATEMENT_OF_HOLDINGS",
                                     "STATEMENT_OF_TRANSACTIONS",
                                     "STATEMENT_OF_CONFIRMED_TRANSACTION",
                                     "STATEMENT_OF_REJECTED_TRANSACTION",
                                     "CORPORATE_ACTION_NOTIFICATION_REQUEST_FOR_REGISTER"};
    int desc = 139;
    for (const char* name : templates) {
        // The first two names, for 139 and 140, get the text doc_unloader; the five after them are
        // stored with an empty template.
        const QString text = desc <= 140 ? QStringLiteral("doc_unloader") : QString();
        ExecuteInsertOrUpdate(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, "
                                             "xml_version) values (%1, %2, 3, '1.2')")
                                  .arg(StepLiteral(name), StepLiteral(text)),
                              QString());
        // The template row has to be there before it is bound. The count moves on only here, after
        // the choice of text above has used it.
        SetDescriptorXmlTemplateByXmlVersion(QString::fromLatin1(name), QStringLiteral("1.2"), desc++);
    }
    // The new descriptors take over the settings of 126 and 127, the ones whose forms carry the
    // same captions in version 42.
    CopyOrderDescriptorSettings(126, 139);
    CopyOrderDescriptorSettings(127, 140);
    // Comes after the copying so that checks on these fields which arrived with the settings are
    // removed again. In the reverse order they would stay on 139 and 140.
    ExecuteStatement(QStringLiteral(
        "delete from order_checks where order_desc_id in (139, 140) and field_name in ('r_address', 'r_country', 's_address', "
        "'s_country', 'd_address', 'd_country', 'c_address', 'c_country', 'r_person_name', 's_person_name', "
        "'d_person_name', 'c_person_name', 'r_account_type', 's_account_type', 'd_account_type', 'c_account_type')"));
}

} // namespace

// The text version column comes first, since the later parts write it and look templates up by it.
// The print form relations added here go into rpt_rel_od, the table that step 42 creates, so that
// step must have run before.
ZELT_VERSION_STEP(43)
{
    SetSchemaVersion(QStringLiteral("43"), true);
    templateFormatVersions();
    registrarCodeLists();
    directoryColumns_v43();
    reportLists();
    formats35And36();
    paymentNamesAndTemplates();
    registrarDocumentsV12();
}
