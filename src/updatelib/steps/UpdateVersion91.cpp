// Version 91: the calculator of direct REPO deals with the central bank (the
// deal-obligations transit document 2001 and the basket-selection document
// BSKTCALC, their tables, routines, pages, categories and counters), the field
// pairs of the owner-list DBF import, and the transfer-agent flag of
// registrars set back to 'N' once.
#include "updatelib/VersionStep.h"

#include "core/data/SqlDialect.h"
#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/DocCategory.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/BasketCalculator.h"
#include "updatelib/steps/CatalogCategorySql.h"
#include "updatelib/steps/CheckProcedures.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/StepSupport.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace {

const char kEdoRoot_v91[] = "Документооборот с участниками ЭДО КВБ";
const char kCalculator[] = "Калькулятор: Прямое РЕПО";
const char kUntyped[] = "Нетипизированные документы";

// Whether a page is there is judged by descriptor, editor and document version, not by page
// number. A page already stored under another number therefore keeps that number and is not added
// twice.
void addPage_v91(int desc, const char* editor, int page, int docVersion)
{
    InsertOrKeep(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) "
                                "select %1, %2, %3, %4 where not exists (select 1 from order_views where order_desc_id = %1 "
                                "and editor_uid = %2 and doc_version_id = %4)")
                     .arg(desc)
                     .arg(StepLiteral(editor))
                     .arg(page)
                     .arg(docVersion));
}

// The descriptor starts with xml_template_id -1; one that needs a template is bound to it
// afterwards, as 321 is. The active flag is built by FlagLiteral from the table and column name
// instead of being written as a fixed 'Y'.
void insertDescriptor(int desc, const char* orderType, const char* bodyTable)
{
    InsertOrKeep(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, body_table, template_id, "
                                "print_form_id, editor_version, isactive, xml_template_id, xml_schema_id) "
                                "values (%1, %2, %3, -1, null, 1, %4, -1, null)")
                     .arg(desc)
                     .arg(StepLiteral(orderType), StepLiteral(bodyTable),
                          FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), true)));
}

void insertOrderCode(const char* type, const char* name, const char* docType)
{
    InsertOrKeep(QStringLiteral("insert into order_codes (order_type_id, order_name, period, doc_type, hde_def_period, "
                                "hde_max_period, in_use) values (%1, %2, 0, %3, 0, 0, 'Y')")
                     .arg(StepLiteral(type), StepLiteral(name), StepLiteral(docType)));
}

// Each row comes after those it names: the schema type before schema 11, the document type and
// order code before the descriptor, the descriptor before its version, and the version before its
// pages.
void referenceRows()
{
    InsertOrKeep(QStringLiteral("insert into xml_schema_types (schema_type, description) values ('SPVB_REPO', %1)")
                     .arg(StepLiteral("Форматы документов для однодневного РЕПО")));
    InsertOrKeep(QStringLiteral("insert into xml_schemas (xml_schema_id, schema_type, version) values (11, 'SPVB_REPO', '1.0')"));
    InsertOrKeep(QStringLiteral("insert into doc_types (doc_type, description, filtered) values ('SPVBREPO', %1, 1)")
                     .arg(StepLiteral("Однодневное РЕПО")));
    insertOrderCode("2001", "Обязательства по сделкам", "TRANZIT");
    insertDescriptor(321, "2001", "clc_di_header");
    InsertOrKeep(QStringLiteral("insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values (52, 321, 11)"));
    // The guard looks for the template name together with template version 1, so running the step
    // again does not add the template twice.
    InsertOrKeep(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, xml_version) "
                                "select 'DEALS_INFO', 'doc_unloader', 1, '1' where not exists (select 1 from xml_templates "
                                "where xml_template_name = 'DEALS_INFO' and xml_template_version = 1)"));
    // Needs both the descriptor 321 and the template row from the statements above, because it
    // joins the two.
    SetDescriptorXmlTemplate(QStringLiteral("DEALS_INFO"), 1, 321);
    addPage_v91(321, "trz_stnd", 0, 52);
    addPage_v91(321, "deals_info", 3, 52);
    addPage_v91(321, "history", 6, 52);
    addPage_v91(321, "trzfiles", 9, 52);
    // Its document type SPVBREPO is inserted further up in this function, so this call cannot be
    // moved to the top.
    insertOrderCode("BSKTCALC", "Подбор корзины", "SPVBREPO");
    insertDescriptor(322, "BSKTCALC", "clc_basket_calc");
    InsertOrKeep(QStringLiteral("insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values (53, 322, 11)"));
    addPage_v91(322, "bsktcalc_header", 0, 53);
    addPage_v91(322, "bsktcalc_body", 10, 53);
    addPage_v91(322, "bsktcalc_orders", 20, 53);
    // The counter starts at 0 with the day of the upgrade as its date.
    InsertOrKeep(QStringLiteral("insert into s_counters (counter_id, counter_date, counter_value, system, caption, period) "
                                "values ('SPVBREPO_NUM', current_date, 0, 'N', %1, '3')")
                     .arg(StepLiteral("Нумератор по сделкам прямого РЕПО")));
}

struct ListColumn_v91 {
    const char* field;
    const char* caption;
};

// Builds the category's columns from scratch: all are removed, those of the untyped documents are
// copied in, the given ones are laid over them and the filters are cleared. Columns that the
// category had before do not survive a run.
void fillCategory(const char* caption, const char* parent, int sortOrder, const char* docType,
                  std::initializer_list<ListColumn_v91> columns)
{
    auto category = TDocCategory::CreateDocCategory();
    EditCreatedWithCatalogSql(*category, QString::fromUtf8(caption), QString::fromUtf8(parent), QStringLiteral(" "),
                              QString::fromUtf8(docType), sortOrder, [&] {
                                  category->DelAllColumn();
                                  category->CopyColumns(QString::fromUtf8(kUntyped), QString::fromUtf8(kEdoRoot_v91));
                                  for (const ListColumn_v91& c : columns) {
                                      // The copied set may already hold this field, so it is
                                      // removed before it is added with its own caption; otherwise
                                      // it could be listed twice.
                                      category->DelColumn(QString::fromUtf8(c.field));
                                      category->AddColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.caption),
                                                          QString::fromUtf8(c.field), 0);
                                  }
                                  category->ClearFilters();
                              });
}

void categories_v91()
{
    // The calculator category comes first because the two categories below name it as their
    // parent.
    fillCategory(kCalculator, kEdoRoot_v91, 135, "",
                 {{"CONTRAGENT_CODE", "Контрагент"},
                  {"order_name", "Название типа документа"},
                  {"order_type_id", "Тип документа"},
                  {"subject", "Тема сообщения"},
                  {"RECIPIENT_DELIV_TIME", "Время доставки"}});
    // The empty column list leaves the columns copied from the untyped documents as they are.
    fillCategory("Обязательства по сделкам", kCalculator, 10, "TRANZIT", {});
    fillCategory("Подбор корзины", kCalculator, 20, "SPVBREPO",
                 {{"CONTRAGENT_CODE", "Контрагент"}, {"subject", "Тема сообщения"}, {"RECIPIENT_DELIV_TIME", "Время доставки"}});
    WriteCatalogCategorySqlWhereFound(QString::fromUtf8(kEdoRoot_v91), QString());
}

// The owner-list DBF import: the field pairs and the columns of the import
// tables.
void ownerListImport()
{
    RetypeColumn(QStringLiteral("ol_tempDBF"), QStringLiteral("TAX_EXEMPT"), QStringLiteral("varchar(1)"));
    AddColumn(QStringLiteral("ol_tempDBF"), QStringLiteral("PCOUNTRY varchar(3)"));
    AddColumn(QStringLiteral("ol_tempDBF"), QStringLiteral("SEC_CAT varchar(4)"));
    // OWN_STATUS stands for the whole group of eight columns: when it is gone, the other seven are
    // not looked at.
    if (ColumnExists(QStringLiteral("ol_tempDBF"), QStringLiteral("OWN_STATUS"))) {
        for (const char* column :
             {"OWN_STATUS", "ZQ_TAX_TYPE", "PAY_TYPE", "ACC_TYPE", "md_b_bic", "ow_b_bic", "owner_iin", "owner_inn"})
            DropColumn(QStringLiteral("ol_tempDBF"), QString::fromLatin1(column));
    }
    AddColumn(QStringLiteral("ol_order62_rest"), QStringLiteral("SEC_CAT varchar(4)"));
    // All three columns form the key, so one find_field can be paired with several etalon_field
    // values, as SECTYPE is with SEC_CAT and SEC_CLASS.
    ExecuteStatement(QStringLiteral(
        "create table if not exists compare_field (find_field varchar(128) not null, etalon_field varchar(128) not null, "
        "is_active varchar(1) not null, constraint pk_compare_field primary key (find_field, etalon_field, is_active))"));
    // Emptying the table first makes its content exactly the 19 pairs below after each run.
    // Without it a second run would break the primary key; pairs added by other means are lost.
    ExecuteStatement(QStringLiteral("delete from compare_field"));
    ExecuteStatement(QStringLiteral(
        "insert into compare_field (find_field, etalon_field, is_active) values "
        "('OWNER_ID', 'OWNERID', 'Y'), ('ACCOUNT', 'BANK_ACC', 'Y'), ('BIK', 'BANK_BIK', 'Y'), ('BANK', 'BANK_NAME', 'Y'), "
        "('BENEFICIAR', 'BENEFIC', 'Y'), ('COUNTRY', 'PCOUNTRY', 'Y'), ('DOCNUM', 'NNDOC', 'Y'), ('DOCTYPE', 'DOCUM', 'Y'), "
        "('QTY', 'QUANTITY', 'Y'), ('REGNUM', 'REG_NUM', 'Y'), ('SECTYPE', 'SEC_CAT', 'Y'), ('SECTYPE', 'SEC_CLASS', 'Y'), "
        "('DOCSER', 'SER', 'Y'), ('SECID', 'SECURITYID', 'Y'), ('ADDRESS', 'ADRES', 'Y'), ('DATE', 'FIXDATE', 'Y'), "
        "('KC', 'CORR_ACC', 'Y'), ('DOCDATE', 'WHERE1', 'Y'), ('DOCDEPT', 'WHERE2', 'Y')"));
}

// The transfer-agent flag: new persons default to 'N'; the registrars set to
// 'Y' by version 90 are set back once per database, remembered in control.
void resetTransferAgentFlag()
{
    if (!ColumnExists(QStringLiteral("persons"), QStringLiteral("via_ta")))
        return;
    // Done on every run, before the check for the marker. It affects only persons inserted later;
    // the values already stored are dealt with by the update below.
    ExecuteStatement(QStringLiteral("alter table persons alter column via_ta set default 'N'"));
    QSqlQuery& found = OpenQuery(QStringLiteral("select count(*) from control where systemid = 'FIX' and varname = "
                                                "'PERSONS_VIA_TA_UPDATE'"));
    // The value is read into a number before CloseQuery, since the query must not be used after
    // that. If no row can be fetched, the result is 0 and the reset is carried out.
    const int done = found.next() ? found.value(0).toInt() : 0;
    CloseQuery();
    if (done > 0)
        return;
    // Sets every registrar to 'N', whatever the flag held before, and leaves other persons
    // untouched.
    ExecuteStatement(QStringLiteral("update persons set via_ta = 'N' where is_registrator = 'Y'"));
    // Written after the update, because this row is what stops the reset from running again. Once
    // it is there, a registrar set to 'Y' by hand keeps that value on later runs.
    ExecuteStatement(QStringLiteral("insert into control (systemid, varname, varvalue, description) values ('FIX', "
                                    "'PERSONS_VIA_TA_UPDATE', null, %1)")
                         .arg(StepLiteral("Если есть, то колонка persons.via_ta уже сбрасывалась в N")));
}

} // namespace

// The calculator is installed before the rows that name its body tables, and the categories follow
// the document types they filter by.
ZELT_VERSION_STEP(91)
{
    SetSchemaVersion(QStringLiteral("91"), true);
    RunCheckProcedureScript();
    InstallBasketCalculator();
    referenceRows();
    categories_v91();
    InsertOrKeep(QStringLiteral("insert into dtc_desc (doc_tc_id, name) values ('SVB', %1)")
                     .arg(StepLiteral("Документы для взаимодействия по сделкам прямого РЕПО с Банком России на СПВБ")));
    // Links order type 2001 to the category SVB, so it follows both the insert of SVB and
    // referenceRows, which adds the order type.
    InsertOrKeep(QStringLiteral("insert into doc_type_categories (doc_tc_id, order_type_id) values ('SVB', '2001')"));
    InsertOrKeep(QStringLiteral("insert into dd_rel_types (relation_type, description) values ('BSKT_ORD', %1)")
                     .arg(StepLiteral("Корзина - поручения")));
    UpdateDealLiabilities();
    ownerListImport();
    resetTransferAgentFlag();
}
