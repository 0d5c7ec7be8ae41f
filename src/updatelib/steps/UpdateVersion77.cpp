// Version 77: payment requisites of owner-list bank details and of transit
// counterparties, the questionnaire templates, format 3 of order 40 (the report
// request "подтверждение наличия кол-ва ц.б. на счете депо", descriptor 156),
// the status DELIVEREDKVB and the depository's name as payee.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/RegistrationSetSupport.h"
#include "updatelib/steps/StepSupport.h"

#include <QSqlQuery>

namespace {

// The owner's account, address and tax numbers, the owner's bank and the
// intermediary bank, the bank account and a free note, in their order.
const char* const kRequisiteColumns[] = {
    "currency_c varchar(3)",  "ow_acc_n1 varchar(35)",  "ow_acc_n2 varchar(35)",  "ow_addr1 varchar(35)",
    "ow_addr2 varchar(35)",   "owner_inn varchar(12)",  "owner_iin varchar(12)",  "ow_acc varchar(34)",
    "ow_swift varchar(11)",   "ow_bn_n1 varchar(35)",   "ow_bn_n2 varchar(35)",   "ow_bn_a1 varchar(35)",
    "ow_bn_a2 varchar(35)",   "ow_b_swift varchar(11)", "ow_b_bic varchar(9)",    "bank_acc_c varchar(34)",
    "md_bn_n1 varchar(35)",   "md_bn_n2 varchar(35)",   "md_bn_a1 varchar(35)",   "md_bn_a2 varchar(35)",
    "md_b_swift varchar(11)", "md_b_bic varchar(9)",    "add_info varchar(254)",
};

// Lifts the counter to the highest id found in either table and never lowers it: with maxima 40
// and 55, a counter at 50 becomes 55 and one at 60 stays. The 0 is the floor of the result. A
// missing counter row is not created. The first query needs trzt_contragent_id, so this must run
// before that column is dropped.
void raiseBankPropCounter()
{
    const int highest = std::max({0, QueryInt(QStringLiteral("select max(trzt_contragent_id) as bank_prop_id from bank_props")),
                                  QueryInt(QStringLiteral("select max(bank_prop_id) as bank_prop_id from rd_bank_prop"))});
    ExecuteStatement(QStringLiteral("update s_counters set counter_value = %1 where counter_id = 'bank_prop_id' and "
                                    "counter_value < %1")
                         .arg(highest));
}

// Brings the bank details and the import table to the same set of requisites. The test for
// currency_c has to come before the loop, because the loop itself adds that column and the answer
// would then be the same on every run.
void ownerListRequisites()
{
    // Each table is given the columns it lacks: the import table is tested on
    // its own, so a database whose bank details already have the requisites
    // still gets them in the import table.
    const bool firstTime = !ColumnExists(QStringLiteral("rd_bank_prop"), QStringLiteral("currency_c"));
    // Each entry holds name and type together, so one list defines the column identically in both
    // tables. A change to an entry affects the two of them.
    for (const char* column : kRequisiteColumns) {
        AddColumn(QStringLiteral("rd_bank_prop"), QString::fromLatin1(column));
        AddColumn(QStringLiteral("ol_tempDBF"), QString::fromLatin1(column));
    }
    if (firstTime) {
        AddColumn(QStringLiteral("rd_bank_prop"), QStringLiteral("bank_prop_type char(1) not null default 'R'"));
        // A column newly added as not null with a default already fills the existing rows with
        // 'R'. The update matters only where the column was there before and could hold nulls.
        ExecuteStatement(QStringLiteral("update rd_bank_prop set bank_prop_type = 'R' where bank_prop_type is null"));
    }
    // The test lets the step run on a database that has already lost the column, where a plain
    // drop would fail.
    if (ColumnExists(QStringLiteral("rd_bank_prop"), QStringLiteral("proper_cod")))
        ExecuteStatement(QStringLiteral("alter table rd_bank_prop drop column proper_cod"));
    AddColumn(QStringLiteral("ol_order62"), QStringLiteral("currency_code char(3)"));
    AddColumn(QStringLiteral("ol_corp_actions"), QStringLiteral("currency_code char(3)"));
}

// The requisites of a transit counterparty become those of a person of kind
// 'DO'; the key is made anew under its own name.
void transitCounterpartyRequisites()
{
    // The old column doubles as the mark that the conversion is still to be done. It is dropped
    // inside this block, so a repeated run skips the block and does not overwrite person_id and
    // person_type again.
    if (ColumnExists(QStringLiteral("bank_props"), QStringLiteral("trzt_contragent_id"))) {
        // The old primary key goes first, because its column may be retyped below. The key is put
        // back under the name pk_bank_props once the data is in place.
        ExecuteStatement(QStringLiteral("alter table bank_props drop constraint bank_props$PrimaryKey"));
        if (!IsIntegerColumn(QStringLiteral("bank_props"), QStringLiteral("bank_prop_id")))
            RetypeColumn(QStringLiteral("bank_props"), QStringLiteral("bank_prop_id"), QStringLiteral("integer"));
        // For a column that is already an integer the type clause changes nothing. The not null
        // clause fails if a row has no bank_prop_id, so such a row stops the conversion before the
        // old column is touched.
        ExecuteStatement(QStringLiteral("alter table bank_props alter column bank_prop_id type integer, "
                                        "alter column bank_prop_id set not null"));
        AddColumn(QStringLiteral("bank_props"), QStringLiteral("person_id integer"));
        AddColumn(QStringLiteral("bank_props"), QStringLiteral("person_type char(2)"));
        // The values must be carried over before trzt_contragent_id is dropped, as nothing else in
        // this step keeps them. A row with counterparty 17 becomes person (17, 'DO').
        ExecuteStatement(QStringLiteral("update bank_props set person_id = trzt_contragent_id, person_type = 'DO'"));
        // Rows that had no counterparty end up as person (0, 'DO'), so person_id holds no null
        // after the conversion.
        ExecuteStatement(QStringLiteral("update bank_props set person_id = 0 where person_id is null"));
        ExecuteStatement(QStringLiteral("alter table bank_props drop column trzt_contragent_id"));
        ExecuteIfNotExists(QStringLiteral("alter table bank_props add constraint pk_bank_props primary key (bank_prop_id)"));
        ExecuteIfNotExists(QStringLiteral("create index xak_bp_person on bank_props (person_id, person_type)"));
    }
    // Stands outside the block above, so a database converted earlier is given the column and the
    // default as well.
    AddColumn(QStringLiteral("bank_props"), QStringLiteral("bp_add_info varchar(254)"));
    // A default has no name of its own here; the currency kind defaults to roubles.
    ExecuteTolerant(QStringLiteral("alter table bank_props alter column prop_curr set default 'R'"));
}

QString v77Template(const char* name)
{
    return LoadScriptResource(QStringLiteral("steps/v77/%1.xml").arg(QLatin1String(name))).trimmed();
}

// Changes a stored template only: if no row has this name and version, the statement succeeds and
// alters nothing. It is used alone for AF090 and as the second half of an insert-or-update for the
// others.
QString templateUpdate(const QString& name, const QString& text, int version)
{
    return QStringLiteral("update xml_templates set xml_template = %2 where xml_template_name = %1 and xml_template_version = %3")
        .arg(StepLiteral(name), StepLiteral(text))
        .arg(version);
}

// AF090 is only refreshed, so a database without its version 3 does not gain it. AA001 and AA006
// are inserted when absent and otherwise overwritten with the shipped text.
void questionnaireTemplates()
{
    ExecuteStatement(templateUpdate(QStringLiteral("AF090"), v77Template("AF090"), 3));
    const std::pair<const char*, int> templates[] = {{"AA001", 3}, {"AA006", 1}};
    for (const auto& [name, version] : templates) {
        const QString text = v77Template(name);
        ExecuteInsertOrUpdate(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version) "
                                             "values (%1, %2, %3)")
                                  .arg(StepLiteral(name), StepLiteral(text))
                                  .arg(version),
                              templateUpdate(QString::fromLatin1(name), text, version));
    }
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("order01_cpy3"));
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("order06_cpy2"));
}

// Builds descriptor 156 from descriptor 60. The rows it refers to come first, then the copied
// settings, and after them the checks, texts, template and page name that set the new format
// apart. Doing the copy later would bring the settings of 60 in on top of these changes.
void order40Format3()
{
    AddColumn(QStringLiteral("order40"), QStringLiteral("quantity varchar(34)"));
    AddColumn(QStringLiteral("o_rep_forms"), QStringLiteral("order_desc_id integer"));
    ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_templates (print_form_id) values (65)"), QString());
    ExecuteInsertOrUpdate(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, body_table, template_id, "
                                         "print_form_id, xml_template_id, isactive) values (156, '40', 'order40', -1, 65, -1, %1)")
                              .arg(FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), true)),
                          QString());
    ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive) values (156, 65, 'Y')"),
                          QString());
    // Clearing 156 before the copy makes a repeated run start from the same state. The checks
    // below are added only afterwards, so the clearing cannot take them away.
    DeleteOrderDescriptorSettings(156);
    CopyOrderDescriptorSettings(60, 156);

    // Field names and captions of the checks for variant '8', the same code under which the report
    // form is entered in o_rep_forms below. All ten are entered as required, with length 0 and an
    // empty check type.
    const std::pair<const char*, const char*> checks[] = {
        {"REP_FORM", "Вид запроса"},
        {"PERIOD", "Периодичность"},
        {"FULL", "Способ выдачи отчета"},
        {"END_DATE", "Отчетный период по"},
        {"DPARAM", "По дате проведения операции в реестре"},
        {"SEC_LIST", "Перечень бумаг"},
        {"DEPO_ACC_C", "Номер счета депо"},
        {"SECURITY_C", "Код ценной бумаги"},
        {"QUANTITY", "Количество"},
        {"ON_FINISH", "На конец операционного дня"},
    };
    for (const auto& [field, caption] : checks)
        ExecuteInsertOrUpdate(QStringLiteral("insert into order_checks (order_desc_id, variant, field_name, required, length, "
                                             "caption, check_type) values (156, '8', %1, 'Y', 0, %2, '')")
                                  .arg(StepLiteral(field), StepLiteral(caption)),
                              QString());

    const std::pair<const char*, const char*> texts[] = {
        {"order40_cpy3", "order40_cpy2"}, {"report40_3", "report40_2"}, {"xml40_2", "xml40"}};
    // The text is brought up to date before the links are moved to it. The range 156 to 156 limits
    // the move to the new descriptor, so descriptor 60 goes on using the old ids.
    for (const auto& [newId, oldId] : texts) {
        UpdateDocSqlFromCatalogOrMarker(QString::fromLatin1(newId));
        MoveSqlLinks(QString::fromLatin1(newId), QString::fromLatin1(oldId), 156, 156);
    }

    const QString text = v77Template("IF444_40");
    ExecuteInsertOrUpdate(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, "
                                         "xml_version) values ('IF444_40', %1, 2, '2')")
                              .arg(StepLiteral(text)),
                          templateUpdate(QStringLiteral("IF444_40"), text, 2));
    // The lookup goes by name and version '2', so the template row must already be stored. The
    // template's version is counted apart from the order's format, which is 3.
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("IF444_40"), QStringLiteral("2"), 156);
    ExecuteInsertOrUpdate(QStringLiteral("insert into o_rep_forms (rep_form, order_type, description, version) values ('8', '40', "
                                         "%1, 1)")
                              .arg(StepLiteral("подтверждение наличия кол-ва ц.б. на счете депо")),
                          QString());
    // Works on the page that the copy from descriptor 60 brought along, so it has to come after
    // that copy.
    RenameOrderPage(156, QStringLiteral("40_1"), QStringLiteral("40_2"));
}

// The status row is entered before the pairs that name it, then it is allowed for the document
// kinds TRANZIT and ORDER. With no update text given, rows already there keep their description
// and filter flag.
void deliveredStatus()
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into doc_status (doc_status, description, filtered) values ('DELIVEREDKVB', %1, 1)")
                              .arg(StepLiteral("Доставлено в КВБ")),
                          QString());
    for (const char* kind : {"TRANZIT", "ORDER"})
        ExecuteInsertOrUpdate(QStringLiteral("insert into doc_type2status (doc_type, doc_status) values (%1, 'DELIVEREDKVB')")
                                  .arg(StepLiteral(kind)),
                              QString());
}

} // namespace

ZELT_VERSION_STEP(77)
{
    SetSchemaVersion(QStringLiteral("77"), true);
    // Asks for the old column because the counter query reads it and would fail without it. The
    // call must stay ahead of transitCounterpartyRequisites, which drops the column.
    if (ColumnExists(QStringLiteral("bank_props"), QStringLiteral("trzt_contragent_id")))
        raiseBankPropCounter();
    ownerListRequisites();
    transitCounterpartyRequisites();
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("rep62_1_v1"));
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("rep62_2_v1"));
    questionnaireTemplates();
    // Only an exact match of the old name is replaced, so a payee name edited by hand stays, and a
    // second run finds nothing to change.
    ExecuteStatement(QStringLiteral("update clearing_organizations set pay_name = %1 where pay_name = %2")
                         .arg(StepLiteral("ЗАО \"Орванта\""), StepLiteral("НП Орванта")));
    order40Format3();
    deliveredStatus();
    ExecuteStatement(QStringLiteral("delete from order_checks where order_desc_id in (104, 105) and field_name in ('PAY_CURR', "
                                    "'PAY_SUM')"));
}
