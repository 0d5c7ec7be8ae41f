// Version 100: the statuses of owner-list reconciliation, corrections of the
// transfer orders 16/1 and 10, the execution dates and non-execution reason of
// orders, the provision flags of the owner-list rests, the account of a
// register list, the procedure that deletes document information, and the
// texts of order 36 with qualified column names.
#include "updatelib/VersionStep.h"

#include "updatelib/DocCategory.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"
#include "updatelib/steps/CatalogCategorySql.h"
#include "updatelib/steps/CheckProcedures.h"
#include "updatelib/steps/DatabaseRoutines.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/StepSupport.h"
#include "updatelib/steps/ViewRebuild.h"

namespace {

void transferOrderCorrections()
{
    ExecuteStatement(QStringLiteral("Update order_checks  set Required = 'N' where order_desc_id = 329 and Field_Name= 'SEC_C'"));
    ExecuteStatement(QStringLiteral("delete from order_checks where order_desc_id = 337 and field_name in ('BASE_ON', "
                                    "'BASED_DATE', 'BASED_NUMB')"));
    ExecuteStatement(QStringLiteral("delete from rpt_rel_od where order_desc_id = 329"));
    InsertOrKeep(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive) values (329, 77, 'Y')"));
    ExecuteStatement(QStringLiteral("update SQL_descriptors set SQL_ID = 'report10_3' where order_desc_id = 329 and SQL_TYPE = 'RPT'"));
}

void reconciliationStatuses()
{
    InsertOrKeep(QStringLiteral("insert into doc_status (doc_status, description, filtered) values ('LISTMATCH', %1, 1)")
                               .arg(StepLiteral("Сверено")));
    InsertOrKeep(QStringLiteral("insert into doc_status (doc_status, description, filtered) values ('LISTMISMATCH', %1, 1)")
                               .arg(StepLiteral("Есть расхождения")));
    InsertOrKeep(QStringLiteral("insert into doc_type2status (doc_type, doc_status) values ('REPORT', 'LISTMATCH')"));
    InsertOrKeep(QStringLiteral("insert into doc_type2status (doc_type, doc_status) values ('REPORT', 'LISTMISMATCH')"));
}

// A long text column becomes text only where it is still of limited length.
void toMemo(const QString& table, const QString& column)
{
    if (IsStringColumn(table, column))
        RetypeColumnToMemo(table, column);
}

void update1389()
{
    const QString register_ = QStringLiteral("pg_register_of_shareholders");
    AddColumn(register_, QStringLiteral("linked_out_doc_num varchar(254) null"));
    AddColumn(register_, QStringLiteral("linked_in_doc_num varchar(254) null"));
    const QString ownerList = QStringLiteral("rd_owner_list");
    for (const char* column : {"director_name", "reg_address", "receiver", "post_address"})
        toMemo(ownerList, QString::fromLatin1(column));
    SetNVarCharColumnLength(ownerList, QStringLiteral("tax_category"), 2, true);
    SetNVarCharColumnLength(QStringLiteral("rd_bank_prop"), QStringLiteral("addition"), 254, true);
    toMemo(QStringLiteral("rd_owner_account"), QStringLiteral("add_info"));
    SetNVarCharColumnLength(QStringLiteral("rd_tax_exemption"), QStringLiteral("comment"), 254, true);
    SetNVarCharColumnLength(QStringLiteral("rd_tax_exemption"), QStringLiteral("tax_exemption_name"), 254, true);
}

void replaceCorporateActionsView()
{
    ReplaceViewKeepingDependents(QStringLiteral("q_corp_acts"), LoadScriptResource(QStringLiteral("steps/v100/q_corp_acts.sql")),
                                 false);
}

// Adds the column when missing; true when it was added by this call.
bool addedNow(const QString& table, const QString& definition)
{
    const QString column = definition.section(QLatin1Char(' '), 0, 0);
    if (ColumnExists(table, column))
        return false;
    AddColumn(table, definition);
    return true;
}

// The provision required of the holders of an owner list moves from the whole
// advice or corporate action to each of its rests, and a register list gets its
// account. The old columns go only once their values have been carried to the
// rests in this run: a database whose rests got their column some other way
// keeps the old values rather than losing them.
void update1506Columns()
{
    AddColumn(QStringLiteral("reports"), QStringLiteral("account_code varchar(12) null"));
    AddColumn(QStringLiteral("reports"), QStringLiteral("repl_to_da timestamp(3) null"));
    AddColumn(QStringLiteral("ol_advice"), QStringLiteral("trust_fl varchar(1) null default 'N'"));
    AddColumn(QStringLiteral("ol_corp_actions"), QStringLiteral("trust_fl varchar(1) null default 'N'"));

    const bool adviceRests = addedNow(QStringLiteral("ol_advice_rests"), QStringLiteral("provision varchar(1) null"));
    const bool actionRests = addedNow(QStringLiteral("ol_corp_action_rests"), QStringLiteral("provision varchar(1) null"));
    const bool registerAccount = addedNow(QStringLiteral("ol_register_list"), QStringLiteral("depo_acc_c varchar(12) null"));
    const bool adviceProvision = ColumnExists(QStringLiteral("ol_advice"), QStringLiteral("provision"));
    const bool actionProvision = ColumnExists(QStringLiteral("ol_corp_actions"), QStringLiteral("provision"));

    if (adviceRests)
        ExecuteStatement(adviceProvision
                             ? QStringLiteral("update ol_advice_rests r set provision = coalesce((select a.provision from "
                                              "ol_advice a where a.doc_id = r.doc_id), 'N')")
                             : QStringLiteral("update ol_advice_rests set provision = 'N'"));
    if (actionRests)
        ExecuteStatement(actionProvision
                             ? QStringLiteral("update ol_corp_action_rests r set provision = case when "
                                              "upper(substr(r.depo_acc_c, 2, 1)) = 'L' then coalesce((select ca.provision from "
                                              "ol_corp_actions ca where ca.corp_action_id = r.corp_action_id), 'N') else 'N' end")
                             : QStringLiteral("update ol_corp_action_rests set provision = 'N'"));
    if (registerAccount)
        ExecuteStatement(QStringLiteral(
            "update ol_register_list rl set depo_acc_c = coalesce("
            "(select max(r.depo_acc_c) from ol_corp_action_rests r inner join ol_corp_actions ca on ca.corp_action_id = "
            "r.corp_action_id where ca.doc_id = rl.doc_id and r.rest_type = '1' and upper(substr(r.depo_acc_c, 2, 1)) = 'L'), "
            "(select max(r.depo_acc_c) from ol_corp_action_rests r inner join ol_corp_actions ca on ca.corp_action_id = "
            "r.corp_action_id where ca.doc_id = rl.doc_id and r.rest_type = '1')) "
            "where exists (select 1 from ol_corp_actions ca inner join documents d on d.doc_id = ca.doc_id "
            "where ca.doc_id = rl.doc_id)"));

    // The view of the corporate actions reads the old column: it reads the rests
    // from now on, and the views built on it are kept.
    replaceCorporateActionsView();
    if (adviceRests && adviceProvision)
        DropColumn(QStringLiteral("ol_advice"), QStringLiteral("provision"));
    // The list of advices showed the advice's own provision: it reads its
    // rests now, as the list of corporate actions does.
    if (!ColumnExists(QStringLiteral("ol_advice"), QStringLiteral("provision")))
        ExecuteStatement(QStringLiteral(
            "update doc_categories set sql_str = replace(sql_str, 'case a.provision when ''M'' then ''Обязательно'' when ''O'' "
            "then ''Не обязательно'' else ''Не требуется'' end', 'coalesce((select case when bool_and(coalesce(upper(r.provision) "
            "= ''M'', false)) then ''Обязательно'' when bool_or(upper(r.provision) in (''M'', ''C'')) then ''Обязательно по "
            "некоторым кат.клиентов/счетам'' when bool_or(upper(r.provision) = ''O'') then ''Не обязательно'' end from "
            "ol_advice_rests r where r.doc_id = a.doc_id and r.rest_type = ''1''), ''Не требуется'')') "
            "where sql_str like '%case a.provision when%'"));
    if (actionRests && actionProvision)
        DropColumn(QStringLiteral("ol_corp_actions"), QStringLiteral("provision"));
}

void update1506()
{
    update1506Columns();
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v100/UPDATE_1506_b.sql")));
    replaceCorporateActionsView();
    ReplaceViewKeepingDependents(QStringLiteral("v_order63_rpt"),
                                 LoadScriptResource(QStringLiteral("steps/v100/v_order63_rpt.sql")), false);
    DropRoutines(QStringLiteral("p_docs_info_delete"));
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v100/p_docs_info_delete.sql")));
}

void ownerListCategories_v100()
{
    const QString collection = QStringLiteral("Сбор списка владельцев ценных бумаг");
    const std::pair<QString, QString> categories[] = {
        {QStringLiteral("Уведомления (запросы по корпоративным действиям)"), collection},
        {collection, QStringLiteral("Корпоративные действия")},
        {QStringLiteral("Удаленные"), collection},
    };
    for (const auto& [caption, parent] : categories)
        WriteCatalogCategorySqlWhereFound(caption, parent, [](TDocCategory& c) { c.ClearFilters(); });
}

void executionDates()
{
    AddColumn(QStringLiteral("orders"), QStringLiteral("abort_cause varchar(255) null"));
    AddColumn(QStringLiteral("orders"), QStringLiteral("oper_date timestamp(3) null"));
    AddColumn(QStringLiteral("orders"), QStringLiteral("operday timestamp(3) null"));
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v100/UPDATE_1556.sql")));

    const QString orders = QStringLiteral("Поручения");
    const QString docFlow = QStringLiteral("Документооборот с КВБ");
    WriteCatalogCategorySqlWhereFound(orders, docFlow, [](TDocCategory& category) {
        category.AddColumn(QStringLiteral("oper_date"), QStringLiteral("Дата исполнения в реестре"), QStringLiteral("o.oper_date"), 20);
        category.AddColumn(QStringLiteral("operday"), QStringLiteral("Дата исполнения в КВБ"), QStringLiteral("o.operday"), 20);
        category.AddColumn(QStringLiteral("abort_cause"), QStringLiteral("Причина неисполнения"), QStringLiteral("o.abort_cause"), 20);
    });
}

void order36Texts()
{
    StoreSqlText(QStringLiteral("xml36_v7"), NotWrittenText());
    StoreSqlText(QStringLiteral("report36_7"), NotWrittenText());
    const char* const moves[][3] = {
        {"xml36_v7", "XML", "xml36_v5"}, {"copy36_7", "CPY", "copy36_5"}, {"report36_7", "RPT", "report36_5"}};
    for (const auto& m : moves)
        ExecuteStatement(QStringLiteral("update SQL_descriptors    set sql_id = %1  where order_desc_id in (154, 155) and "
                                        "SQL_TYPE =%2 and sql_id = %3")
                             .arg(StepLiteral(m[0]), StepLiteral(m[1]), StepLiteral(m[2])));
    // Every column is named with its table's alias: orders now has an
    // oper_date of its own. The body's settlement date, place-of-settlement
    // BIC, counter-order flag and additional information stay in the text:
    // the first format's template writes them, and without them no order 36,
    // 38 or 38/1 of that format could be written at all. The catalog holds
    // the text, so that a database an earlier build brought here without
    // them takes it at the closing refresh.
    UpdateDocSqlFromCatalog(QStringLiteral("order36_2"));
    for (const char* id : {"report36_2", "report36_4", "report36_5", "report36_6"})
        SetStoredSqlIfWritten(QString::fromLatin1(id), NotWrittenText());
    UpdateDocSqlFromCatalog(QStringLiteral("xml36"));
    for (const char* id : {"xml36_v2", "xml36_v5", "xml36_v6"})
        SetStoredSqlIfWritten(QString::fromLatin1(id), NotWrittenText());
}

void referenceTables()
{
    SetNVarCharColumnLength(QStringLiteral("tranzit_doc_add_fields"), QStringLiteral("out_doc_num"), 25, true);
    SetNVarCharColumnLength(QStringLiteral("account_types"), QStringLiteral("description"), 100, true);
    const std::pair<const char*, const char*> sections[] = {{"RF", "Блокировано для клиринга. FORTS"},
                                                            {"RS", "Блокировано для клиринга. RTS STANDARD"}};
    for (const auto& [type, description] : sections)
        ExecuteInsertOrUpdate(QStringLiteral("insert into section_types (section_type, description) values (%1, %2)")
                              .arg(StepLiteral(type), StepLiteral(description)),
                          QStringLiteral("update section_types set description = %2 where section_type = %1")
                              .arg(StepLiteral(type), StepLiteral(description)));
}

} // namespace

ZELT_VERSION_STEP(100)
{
    SetSchemaVersion(QStringLiteral("100"), true);
    RunCheckProcedureScript();
    SetNVarCharColumnLength(QStringLiteral("person_reg_docs"), QStringLiteral("doc_type_name"), 254, true);
    transferOrderCorrections();
    reconciliationStatuses();
    update1389();
    update1506();
    ownerListCategories_v100();
    executionDates();
    order36Texts();
    referenceTables();
}
