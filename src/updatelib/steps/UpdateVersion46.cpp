// Version 46: the print-template setting, the report kinds of the information
// and report requests (orders 40 to 43) with their field checks, the print data
// of order 40, the identification codes (tedics), the file types of the
// exchange questionnaire, directory column changes and the group-send flag of
// transit participants.
#include "updatelib/VersionStep.h"

#include "core/data/SqlDialect.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RegistrationSetSupport.h"
#include "updatelib/steps/StepSupport.h"

#include <QStringList>

namespace {

// One row of o_rep_forms for a request. The codes are text rather than numbers because the kinds
// include D, M and V beside the digits. reportKinds writes repForm ahead of orderType, the reverse
// of the order of the fields here.
struct ReportKind {
    const char* orderType;
    const char* repForm;
    const char* description;
};

// The report kinds of orders 40, 41 and 43, in the order they are written.
const ReportKind kReportKinds[] = {
    {"40", "1", "с разбивкой по разделам"},
    {"40", "2", "без разбивки по разделам"},
    {"40", "3", "конкретного выпуска ценных бумаг"},
    {"40", "4", "на конкретном разделе счета депо"},
    {"40", "5", "на конкретном разделе счета депо конкретного выпуска ценных бумаг"},
    {"40", "7", "Остатки по счетам депо инвесторов в Субдепозитарии"},
    {"40", "D", "стандартный по счету, с разбивкой по разделам"},
    {"40", "M", "стандартный ежемесячный по счету, с разбивкой по разделам"},
    {"41", "1", "с разбивкой по разделам"},
    {"41", "2", "без разбивки по разделам"},
    {"41", "3", "по классам операций(административные, инвентарные, информационные )"},
    {"41", "4", "по ценным бумагам конкретного выпуска"},
    {"41", "5", "по конкретному разделу счета депо"},
    {"41", "6", "по конкретному разделу счета депо с ценными бумагами конкретного выпуска"},
    {"41", "7", "об операциях по счетам депо инвесторов в Субдепозитарии"},
    {"41", "9", "об операциях конкретного типа по счетам депо инвесторов"},
    {"41", "D", "стандартный по счету, с разбивкой по разделам"},
    {"41", "M", "стандартный ежемесячный по счету, с разбивкой по разделам"},
    {"41", "V", "по ценным бумагам, учитываемым на счете депо \"Ценные бумаги до выяснения\""},
    {"43", "1", "на разделах, оператором которых является инициатор запроса"},
    {"43", "2", "на разделах конкретного счета депо, оператором которых является инициатор запроса"},
    {"43", "3", "по конкретному выпуску ценных бумаг на разделах, оператором которых является инициатор запроса"},
};

// Gives FlagLiteral the table and column the flag is meant for, so addCheck holds no fixed
// spelling of true or false for order_checks.required.
QString requiredLiteral(bool required)
{
    return FlagLiteral(QStringLiteral("order_checks"), QStringLiteral("required"), required);
}

// One field check of a request descriptor, insert or keep.
void addCheck(int desc, const char* variant, const char* field, bool required, const char* caption, const char* checkType)
{
    // The number goes into %1 first; the call with several strings then fills %2 to %6 in a single
    // pass, so a percent sign inside a caption is not taken for a placeholder. The length is 0 for
    // each check, and a null checkType becomes an SQL null. With no second statement given, a
    // check that is already there keeps its old caption and flags, so a check that has to change
    // must be deleted first.
    ExecuteInsertOrUpdate(QStringLiteral("insert into order_checks (order_desc_id, variant, field_name, required, length, "
                                         "caption, check_type) values (%1, %2, %3, %4, 0, %5, %6)")
                              .arg(desc)
                              .arg(StepLiteral(variant), StepLiteral(field), requiredLiteral(required), StepLiteral(caption),
                                   checkType ? StepLiteral(checkType) : QStringLiteral("null")),
                          QString());
}

void requestChecks()
{
    ExecuteInsertOrUpdate(QStringLiteral(" delete from order_checks where order_desc_id=62 and Field_Name = 's' "), QString());
    // The REP_FORM checks of all four descriptors go, because addCheck would leave old rows as
    // they are. Those of 60 and 62 are written again below, those of 61 and 63 not until
    // moreRequestChecks, so the two functions belong together and this one must run first.
    ExecuteInsertOrUpdate(
        QStringLiteral("delete from order_checks where order_desc_id in (60, 61, 62, 63) and Field_Name = 'REP_FORM'"),
        QString());
    ExecuteInsertOrUpdate(
        QStringLiteral(" delete from order_checks where order_desc_id=61 and Field_Name='SECTION_T' and Variant='9' "), QString());

    // Descriptor 62 gets no REP_FORM check for variant 2; the variants run 1, 3, 4, 5, 6, 7.
    for (const char* variant : {"1", "3", "4", "5", "6", "7"})
        addCheck(62, variant, "REP_FORM", true, "Вид запроса", nullptr);
    // Variant 6 needs the end date and the depositor, while the account number and the start date
    // are listed as checks but may stay unfilled.
    addCheck(62, "6", "END_DATE", true, "Дата окончания отчетного периода", nullptr);
    addCheck(62, "6", "PERSON_C", true, "Депонент", nullptr);
    addCheck(62, "6", "DEPO_ACC_C", false, "Номер счета депо", nullptr);
    addCheck(62, "6", "START_DATE", false, "Дата начала отчетного периода", nullptr);
    // These variants are the rep_form codes of order type 40 in kReportKinds. A kind added there
    // needs its variant here too, or its requests get no REP_FORM check.
    for (const char* variant : {"1", "2", "3", "4", "5", "D", "M", "7"})
        addCheck(60, variant, "REP_FORM", true, "Вид запроса", nullptr);
}

void reportKinds()
{
    // The inserts below keep rows that exist, so the old rows are removed for the new descriptions
    // to take effect; codes no longer in the table vanish with them. Type 42 is left out on
    // purpose of the list, since its row is written by the step itself and not by kReportKinds.
    ExecuteStatement(QStringLiteral("delete from o_rep_forms where order_type in ('40', '41', '43')"));
    for (const ReportKind& k : kReportKinds)
        ExecuteInsertOrUpdate(QStringLiteral("insert into o_rep_forms (rep_form, order_type, description, version) "
                                             "values (%1, %2, %3, 1)")
                                  .arg(StepLiteral(k.repForm), StepLiteral(k.orderType), StepLiteral(k.description)),
                              QString());
}

void moreRequestChecks()
{
    // The same match as for order 40: these are the codes of type 41 in kReportKinds, and the
    // three below are those of type 43. Unlike the rows of descriptors 60 and 62, these carry the
    // check type X.
    for (const char* variant : {"1", "2", "3", "4", "5", "6", "7", "9", "D", "M", "V"})
        addCheck(61, variant, "REP_FORM", true, "Вид запроса", "X");
    for (const char* variant : {"1", "2", "3"})
        addCheck(63, variant, "REP_FORM", true, "Вид запроса", "X");
    ExecuteStatement(QStringLiteral(" update  order_checks set Caption = %1 where  order_desc_id in (60,61,62,63) and "
                                    "Field_Name = 'SEC_LIST'  ")
                         .arg(StepLiteral("По ценным бумагам")));
    for (const auto& [desc, variant] : {std::pair{61, "V"}, {64, ""}}) {
        addCheck(desc, variant, "START_DATE", true, "Отчетный период с", "R");
        addCheck(desc, variant, "END_DATE", true, "Отчетный период по", "R");
    }
}

void printDataAndTemplate()
{
    // simplified() folds each run of white space, line breaks included, into one space. The script
    // must therefore hold no "--" comment, which would swallow the rest of the statement, and no
    // literal in which several spaces matter.
    ExecuteStatement(QStringLiteral("update SQLs set SQL_STR = %1 where SQL_ID = 'report40_2'")
                         .arg(TextToSQL(LoadScriptResource(QStringLiteral("steps/v46/report40_2.sql")).simplified())));
    // The XML is only trimmed at its ends, so its inner line breaks survive.
    const QString text = TextToSQL(LoadScriptResource(QStringLiteral("steps/v46/IF444_42.xml")).trimmed());
    // Here an update is given as well: if version 1 of the template exists, its text is replaced
    // instead of kept.
    ExecuteInsertOrUpdate(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version) "
                                         "values ('IF444_42', %1, 1)")
                              .arg(text),
                          QStringLiteral("update xml_templates set xml_template = %1 where xml_template_name = 'IF444_42' "
                                         "and xml_template_version = 1")
                              .arg(text));
}

void directoryColumns_v46()
{
    for (const char* column : {"ad_id varchar(35)", "ad_issuer varchar(4)", "ad_scheme_name varchar(4)"})
        AddColumn(QStringLiteral("pg_person_dtl_info"), QString::fromLatin1(column));
    ExecuteIfNotExists(QStringLiteral("create table tedics (ident_code varchar(8) not null, envelope varchar(3), in_use varchar(1), "
                                      "constraint tedics$PrimaryKey primary key (ident_code))"));
    ExecuteInsertOrUpdate(QStringLiteral("insert into file_types (file_type, description, file_name_template) values "
                                         "('ANKET', %1, 'e:dd::m::n4:.*')")
                              .arg(StepLiteral("Анкета/Заявка на обеспечение ЭДО")),
                          QString());
    ExecuteInsertOrUpdate(QStringLiteral("insert into file_types (file_type, description, file_name_template) values "
                                         "('ANKETP', %1, 'e:dd::m::n4:.zip')")
                              .arg(StepLiteral("Пакет Анкеты/Заявки на обеспечение ЭДО")),
                          QString());
    ChangeNVarCharColumnLength(QStringLiteral("currencies"), QStringLiteral("central_bank_code"), 3, false);
    ChangeNVarCharColumnLength(QStringLiteral("countries"), QStringLiteral("country_code_a3"), 3, false);
    ChangeNVarCharColumnLength(QStringLiteral("countries"), QStringLiteral("country_code_num"), 3, false);
    AddColumn(QStringLiteral("contragents"), QStringLiteral("inn varchar(12)"));
    AddColumn(QStringLiteral("contragents"), QStringLiteral("okpo varchar(8)"));
    AddColumn(QStringLiteral("contragentaccounts"), QStringLiteral("state_regi varchar(20)"));
    AddColumn(QStringLiteral("contragentaccounts"), QStringLiteral("comment varchar(120)"));
    // The zero-length setting comes after the columns state_regi and comment have been added,
    // since it names them. The calls stand between opening and closing the catalog, as they do at
    // the start of the step.
    OpenAdoxCatalog();
    SetAllowZeroLength(QStringLiteral("currencies"), QStringLiteral("central_bank_code"));
    SetAllowZeroLength(QStringLiteral("countries"), QStringLiteral("country_code_a3"));
    SetAllowZeroLength(QStringLiteral("countries"), QStringLiteral("country_code_num"));
    SetAllowZeroLength(QStringLiteral("contragentaccounts"), QStringLiteral("state_regi"));
    SetAllowZeroLength(QStringLiteral("contragentaccounts"), QStringLiteral("comment"));
    CloseAdoxCatalog();
    AddColumn(QStringLiteral("tranzit_contragents"), QStringLiteral("exclude_group_send varchar(1) default 'N'"));
    // Fills rows that hold no flag in spite of the column's default. The null test keeps a 'Y' set
    // by a user when the step runs again.
    ExecuteStatement(QStringLiteral("update tranzit_contragents set exclude_group_send = 'N' where exclude_group_send is null"));
}

} // namespace

ZELT_VERSION_STEP(46)
{
    SetSchemaVersion(QStringLiteral("46"), true);
    OpenAdoxCatalog();
    SetAllowZeroLength(QStringLiteral("order_checks"), QStringLiteral("Variant"));
    CloseAdoxCatalog();
    ExecuteInsertOrUpdate(QStringLiteral("insert into control (systemid, varname, description) values ('SYS', 'PRINT_TEMPLATE', %1)")
                              .arg(StepLiteral("IE-шаблон для печати html-файлов")),
                          QString());
    // The column is widened before any kind is written: the longest description in kReportKinds,
    // the third of order type 43, has 94 characters.
    ChangeNVarCharColumnLength(QStringLiteral("o_rep_forms"), QStringLiteral("description"), 100, true);
    ExecuteInsertOrUpdate(QStringLiteral("insert into o_rep_forms (rep_form, order_type, description, version) values "
                                         "('6', '42', %1, 1)")
                              .arg(StepLiteral("О банковских реквизитах")),
                          QString());
    // requestChecks deletes the REP_FORM checks that moreRequestChecks partly refills, so their
    // order is fixed. reportKinds touches another table and could stand elsewhere, as long as it
    // follows the widening of the description.
    requestChecks();
    reportKinds();
    moreRequestChecks();
    printDataAndTemplate();
    directoryColumns_v46();
}
