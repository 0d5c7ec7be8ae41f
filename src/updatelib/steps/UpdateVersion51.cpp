// Version 51: read marks of documents and the received status merged; order 63
// (cancellation of a registered owner list) and format 2 of order 42; the
// fields of the other depository's orders filled from their XML, its XSD
// templates and the forms each initiator may use; the error list; corporate
// actions with their deadlines in local time and the views and categories
// that show them; help pages, the compaction right and the clean-ups of
// orphaned categories and of owner-list requests whose files are lost.
#include "updatelib/VersionStep.h"

#include "core/data/SqlDialect.h"
#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/DocCategory.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/CorporateActionLists.h"
#include "updatelib/steps/CorporateActionDeadlines.h"
#include "updatelib/steps/CorporateActionViews.h"
#include "updatelib/steps/JetStepHelpers.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/RegistrationSetSupport.h"
#include "updatelib/steps/StepResourceBlobs.h"
#include "updatelib/steps/StepSupport.h"
#include "updatelib/steps/XmlPathMaps51.h"

#include <QSqlQuery>

#include <memory>
#include <vector>

namespace {

// Turns UTF-8 source text into a finished SQL literal, quotes included. Statements that take its
// result therefore carry a bare %1; quoting the marker as well would break them.
QString lit_v51(const char* utf8)
{
    return StepLiteral(utf8);
}

// Runs the edit on the category of that caption and parent caption, when
// there is one (TDocCategory::EditIfFound: the edit only calls the operations
// on the current category).
template <typename Edit>
void withCategory(TDocCategory& cat, const char* caption, const char* parent, Edit edit)
{
    // The caption alone does not identify a category: "Архив" occurs below several parents, so the
    // parent caption is part of the key. The lambda captures by reference and is valid only for
    // the length of this call.
    cat.EditIfFound(QString::fromUtf8(caption), QString::fromUtf8(parent), [&] { edit(cat); });
}

// Gives documents their read mark and then folds the status RECPR into RECEIVED. The marks are set
// from the statuses as they stood before the merge, so the order of the statements decides the
// result: a RECPR document comes out as read, a RECEIVED one as unread. Merging first would turn
// the former RECPR documents unread as well.
void readMarks()
{
    DropColumn(QStringLiteral("doc_categories"), QStringLiteral("count_unread"));
    // The mark goes in without a default first: a server fills every existing
    // row with a column's default, and the rows without a mark are told apart
    // below (received documents unread, all others read).
    AddColumn(QStringLiteral("documents"), QStringLiteral("doc_read varchar(1)"));
    // Both updates touch only rows whose mark is still null, so marks that users have changed
    // since survive a second run. This one must come first: the next takes whatever is left, and
    // in the reverse order received documents would be marked read too.
    ExecuteStatement(QStringLiteral("update documents set doc_read = 'N' where doc_read is Null and doc_status in ('RCVD', 'RECEIVED')"));
    ExecuteStatement(QStringLiteral("update documents set doc_read = 'Y' where doc_read is Null"));
    // Setting a default on an existing column affects later inserts only. New documents start
    // unread, while the values filled above stay as they are.
    ExecuteStatement(QStringLiteral("alter table documents alter column doc_read set default 'N'"));
    // The documents leave the status before its row is deleted from doc_status; otherwise they
    // would point to a status that no longer exists and drop out of lists that join doc_status
    // with an inner join.
    ExecuteStatement(QStringLiteral("update documents set doc_status = 'RECEIVED' where doc_status = 'RECPR'"));
    ExecuteStatement(QStringLiteral("delete from doc_status where doc_status = 'RECPR'"));
}

// Registers the transit agreement template and points descriptors 86 and 87 at it. The template
// row goes in first because the descriptors are then tied to it by name and xml version; both
// descriptors also share one body table, tranzit_doc_agr_sell.
void transitAgreementTemplate()
{
    InsertRowUnlessPresent(QStringLiteral("xml_templates"),
                           {QStringLiteral("xml_template_name"), QStringLiteral("xml_template_version"),
                            QStringLiteral("xml_template"), QStringLiteral("xml_version")},
                           {lit_v51("TRANZIT_DOC_AGR_SELL"), QStringLiteral("1"), lit_v51("doc_unloader"), lit_v51("1")}, 2);
    for (int desc : {86, 87})
        SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("TRANZIT_DOC_AGR_SELL"), QStringLiteral("1"), desc);
    ExecuteStatement(QStringLiteral("update order_descriptors set body_table = 'tranzit_doc_agr_sell' where order_desc_id in (86, 87)"));
}

// Adds one required-field check to an order descriptor. It is a plain insert with no look for an
// existing row, so callers delete the old checks first; without that, a second run would add the
// check again or fail on a key.
void addOrderCheck_v51(int desc, const QString& variant, const char* field, int length, const char* caption)
{
    // The arg() calls fill the markers in rising order: %1 the descriptor, %2 to %4 the variant,
    // field and required flag in one call, %5 the length, %6 the caption. The caption goes in
    // last, so nothing later can replace text inside it.
    ExecuteStatement(QStringLiteral("insert into order_checks (ORDER_DESC_ID, VARIANT, FIELD_NAME, REQUIRED, LENGTH, CAPTION) "
                                    "values (%1, %2, %3, %4, %5, %6)")
                         .arg(desc)
                         .arg(StepLiteral(variant), lit_v51(field),
                              FlagLiteral(QStringLiteral("order_checks"), QStringLiteral("required"), true))
                         .arg(length)
                         .arg(lit_v51(caption)));
}

// The list of orders 62 and 63 (collection and cancellation of an owner list).
QString ownerListOrdersSql()
{
    // Orders 62 and 63 keep their fields in different tables, so both are left joined and each
    // case takes the order 62 value, or the order 63 one when that is null. For example, a
    // cancellation without an ol_order62 row shows FIX_DAT as fixing_dat. finish_red has no such
    // fallback: ca is reached through ord62 and stays null there. The text ends inside its where
    // clause so that callers can append further conditions.
    return QStringLiteral(
        "select d.doc_id, d.doc_num, d.doc_date, d.doc_status, d.doc_read, ord_dcs.order_type_id as order_type, "
        "ds.description as doc_status_desc, o.REG_N as reg_num, o.REG_DT as reg_date, ord62.message_function as c_destination, "
        "ca.FINISH_DAT as finish_red, ord62.total_rest, "
        "case when ord62.issuer_name is null then ord63.issuer_name else ord62.issuer_name end as issuer_nam, "
        "case when ord62.record_date is null then ord63.FIX_DAT else ord62.record_date end as fixing_dat, "
        "case when ord62.account_code is null then ord63.depo_acc_c else ord62.account_code end as account_code, "
        "case when ord62.corporate_action_code is null then ord63.corp_t_c else ord62.corporate_action_code end as c_d_code, "
        "case when cod.display_value is null then ord63.corp_t_n else cod.display_value end as c_d_code_desc, "
        "case when ord62.corporate_action_reference_kvb is null then ord63.REFERENC else ord62.corporate_action_reference_kvb end "
        "as reference "
        "from ((((((((documents d inner join doc_status ds on ds.doc_status = d.doc_status) "
        "inner join doc_keep_status ks on ks.keep_status = d.keep_status) "
        "inner join doc_types dt on dt.doc_type = d.doc_type) "
        "inner join orders o on o.doc_id = d.doc_id) "
        "inner join order_descriptors ord_dcs on ord_dcs.order_desc_id = o.order_desc_id) "
        "left join v_order63_rpt ord63 on ord63.doc_id = d.doc_id) "
        "left join ol_order62 ord62 on ord62.doc_id = d.doc_id) "
        "left join ol_corp_actions ca on ord62.corporate_action_reference_kvb=ca.REFERENCE) "
        "left join v_partad_dict_evnt cod on ord62.corporate_action_code = cod.kvb_code "
        "where ord_dcs.order_type_id in ('62', '63')");
}

// The corporate actions of every keep status (the list adds the chosen one);
// the action's row gives doc_id and security_code once.
QString corpActCollectionSql()
{
    // "where 1 = 1" leaves the text open for conditions that start with "and". Securities are left
    // joined, so an action whose security_code is null or unknown stays in the list with an empty
    // name. The join needs ol_corp_actions.security_code, which order63() adds.
    return QStringLiteral(
        "select d.doc_date, d.keep_status, d.doc_read, d.finish_date, d.transf_pro_desc, d.provision_desc, d.doc_status, "
        "ds.description as doc_status_desc, sec.short_name as security_name, ca.* "
        "from ((q_corp_acts d inner join ol_corp_actions ca on d.doc_id = ca.doc_id) inner join doc_status as ds on "
        "d.doc_status = ds.doc_status) left join securities as sec on sec.security_c = ca.security_code where 1 = 1");
}

// Refits the owner-list categories to orders 62 and 63. The stored texts name v_order63_rpt,
// v_partad_dict_evnt and the new security_code column, so order63() calls this after it has set
// them up.
void ownerListCategories_v51()
{
    auto cat = TDocCategory::CreateDocCategory();
    withCategory(*cat, "Сбор списка владельцев ценных бумаг", "Корпоративные действия", [](TDocCategory& c) {
        c.UpdateSQLStr(corpActCollectionSql());
        c.DelColumn(QStringLiteral("sec_code_63"));
        c.DelColumn(QStringLiteral("sec_name_63"));
        // The columns follow the new query, which returns security_code and security_name in place
        // of the two names ending in _63. The name column also passes sec.short_name, because a
        // where clause cannot refer to a select alias of its own level.
        c.AddColumn(QStringLiteral("security_code"), QStringLiteral("Код ценной бумаги"), QStringLiteral("security_code"), 120);
        c.AddColumn(QStringLiteral("security_name"), QStringLiteral("Наименование ценной бумаги"), QStringLiteral("sec.short_name"),
                    120);
    });
    // Wraps the order list in an outer select, so that later conditions can use its aliases, such
    // as reg_num or c_d_code. The arg() call binds to the short keep-status piece alone, not to
    // the whole sum. For "DEL" the inner query ends in: and d.keep_status = 'DEL'.
    const auto ordersList = [](const char* keep) {
        return QStringLiteral("Select d.* from ( ") + ownerListOrdersSql() + QStringLiteral(" and d.keep_status = '%1' ").arg(QLatin1String(keep)) +
               QStringLiteral(") as d where 1=1 ");
    };
    withCategory(*cat, "Распоряжения на формирование списка", "Сбор списка владельцев ценных бумаг",
                 [&](TDocCategory& c) { c.UpdateSQLStr(ordersList("WORK")); });
    // Same query as for the working orders, with the keep status DEL. The two lists therefore
    // cannot drift apart in their columns.
    withCategory(*cat, "Удаленные", "Распоряжения на формирование списка",
                 [&](TDocCategory& c) { c.UpdateSQLStr(ordersList("DEL")); });
}

// Sets up order 63 as descriptor 148: body table, order code, descriptor, print form, checks, copy
// text, XML template and text, report views and finally the categories. The parts build on each
// other in that order, and most statements are paired or guarded so that the step can run over
// what an earlier run left.
void order63()
{
    ExecuteIfNotExists(QStringLiteral(
        "create table order63 (doc_id integer not null, reference varchar(16), security_code varchar(12), fixing_date timestamp(3), "
        "corp_type_code varchar(12), depo_acc_code varchar(12), base_on varchar(254), issuer_code varchar(12), "
        "issuer_name varchar(254), constraint order63$PrimaryKey primary key (doc_id), "
        "constraint fk_order63_doc foreign key (doc_id) references documents (doc_id))"));
    // corp_action_id is not part of the create statement above, so it is added to new and old
    // tables alike. The two issuer columns are in that statement; they are repeated here for an
    // order63 table that already existed without them.
    AddColumn(QStringLiteral("order63"), QStringLiteral("corp_action_id integer"));
    AddColumn(QStringLiteral("order63"), QStringLiteral("issuer_code varchar(12)"));
    AddColumn(QStringLiteral("order63"), QStringLiteral("issuer_name varchar(254)"));
    // Used by the corporate-action list, which joins securities on this column.
    AddColumn(QStringLiteral("ol_corp_actions"), QStringLiteral("security_code varchar(12)"));
    AllowZeroLengthForTable(QStringLiteral("order63"));

    const QString name = lit_v51("Аннулирование зарегистрированного в КВБ списка владельцев ценных бумаг");
    ExecuteInsertOrUpdate(QStringLiteral("insert into order_codes (order_type_id, order_name, period, doc_type, hde_def_period, "
                                         "hde_max_period, in_use) values ('63', %1, 1, 'ORDER', 1, 90, 'Y')")
                              .arg(name),
                          QStringLiteral("update order_codes set order_name = %1 where order_type_id = '63'").arg(name));
    // The update corrects a descriptor row that is already there; the insert that follows provides
    // it where it is missing. Both give print form 7, so either way the descriptor agrees with its
    // rpt_rel_od row below.
    ExecuteStatement(QStringLiteral("update order_descriptors set print_form_id = 7 where order_desc_id = 148"));
    ExecuteInsertOrUpdateFmt(GetOrderDescriptorInsertSql(), {148, QStringLiteral("63"), QStringLiteral("order63"), -1, 7, 1},
                             QString(), {});

    // Clearing the links first leaves descriptor 148 with form 7 alone and lets the insert succeed
    // on a repeated run. The step has by then tried to make (order_desc_id, print_form_id) unique,
    // which a second plain insert of (148, 7) would violate.
    ExecuteStatement(QStringLiteral("delete from rpt_rel_od where order_desc_id = 148"));
    ExecuteStatement(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive) values (148, 7, 'Y')"));
    AddStandardOrderViews(148, QStringLiteral("63_01"));

    // The account check carries length 12, the same as the varchar(12) of depo_acc_code in
    // order63; change the two together. The other three pass 0.
    const struct {
        const char* field;
        int length;
        const char* caption;
    } checks[] = {
        {"REFERENCE", 0, "Референс КД КВБ"},
        {"FIXING_DATE", 0, "Дата фиксации списка"},
        {"CORP_TYPE_CODE", 0, "Тип корпоративного действия"},
        {"DEPO_ACC_CODE", 12, "Номер счета депо"},
    };
    for (const auto& c : checks) {
        // Only the check of this field is removed before it is added anew. Checks of descriptor
        // 148 on fields outside the list are left in place.
        ExecuteStatement(QStringLiteral("delete from order_checks where order_desc_id = 148 and field_name = %1").arg(lit_v51(c.field)));
        addOrderCheck_v51(148, QString(), c.field, c.length, c.caption);
    }

    // The %s and %d are printf-style places, filled at the time of copying: target table, new
    // document id, source table, old document id. Both column lists are written out because
    // corp_action_id stands last in a freshly made table but may stand elsewhere in an older one.
    // A new column of order63 has to be added to both lists, in the same position, or copies lose
    // it.
    UpsertSqlText(QStringLiteral("cpy63_1"),
                  QStringLiteral("insert into %s (DOC_ID, reference, security_code, fixing_date, corp_type_code, depo_acc_code, "
                                 "base_on, corp_action_id, issuer_code, issuer_name) select %d as DOC_ID, reference, "
                                 "security_code, fixing_date, corp_type_code, depo_acc_code, base_on, corp_action_id, "
                                 "issuer_code, issuer_name from %s where DOC_ID=%d"));
    AddSqlLink(148, QStringLiteral("cpy63_1"), QStringLiteral("CPY"), 0);

    // The tags carry the column names of order63, which xml63_1 below delivers through o.*.
    // corp_action_id and the issuer fields have no tag here and so do not appear in the template.
    const QString gf063 = lit_v51("<GF063><#reference><#security_code><#fixing_date type=DATE><#corp_type_code><#depo_acc_code>"
                              "<#base_on></GF063> ");
    ExecuteInsertOrUpdate(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, "
                                         "xml_version) values ('GF063', %1, 1, '1')")
                              .arg(gf063),
                          QStringLiteral("update xml_templates set xml_template = %1 where xml_template_name = 'GF063' and "
                                         "xml_version = '1'")
                              .arg(gf063));
    // Brings any GF063 row to xml version 1 before the descriptor is tied to the template by that
    // version.
    ExecuteStatement(QStringLiteral("update xml_templates set xml_version = '1' where xml_template_name = 'GF063'"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("GF063"), QStringLiteral("1"), 148);

    // Order data comes from orders, the fields of the body from o.*, and the order type from the
    // descriptor, since orders itself is joined to it by order_desc_id. The inner joins mean that
    // a document without an order63 row gives no result.
    InsertStoredSql(QStringLiteral("xml63_1"),
                    QStringLiteral("select o.DOC_ID as ID, os.DEPOSIT_C, os.CONTRAG_C, os.CONTR_D_ID, os.CREATEDATE, "
                                   "od.ORDER_TYPE_ID as ORDER_T_ID, os.EXECUTE_DT, os.EXPIRAT_DT, os.REG_N, os.REG_DT, "
                                   "os.REJECTED, os.SIGNATUR, o.* from (orders as os inner join order63 as o on o.DOC_ID = "
                                   "os.DOC_ID) inner join order_descriptors as od on od.order_desc_id = os.order_desc_id where "
                                   "o.DOC_ID=%d "));
    AddSqlLink(148, QStringLiteral("xml63_1"), QStringLiteral("XML"), 0);

    // Has to exist before v_order63_rpt is created below, because that view joins it to find the
    // name of the action type.
    ExecuteIfNotExists(QStringLiteral("create view v_partad_dict_evnt as select * from v_partad_dicts where partad_dict_id = 'EVNT'"));
    // The drop makes room for the current definition: the guarded create would otherwise leave an
    // existing view as it was.
    ExecuteTolerant(QStringLiteral("drop view v_main_rpt"));
    // The common header of a printed order. Persons are joined twice, once for the depositary code
    // and once for the contragent code, and with left joins, so an order whose code has no person
    // still prints, with an empty name.
    ExecuteIfNotExists(QStringLiteral(
        "create view v_main_rpt as select os.doc_id as id, os.doc_id, os.DEPOSIT_C, os.CONTRAG_C, os.CONTR_D_ID AS CONTR_D_ID, "
        "os.CREATEDATE, od.ORDER_TYPE_ID AS ORDER_T_ID, os.EXECUTE_DT, os.EXPIRAT_DT, os.REG_N, os.REG_DT, os.REJECTED, "
        "oc.order_name AS OPERAT_N, c1.SHORT_NAME AS DEPOSIT_N, c2.SHORT_NAME AS CONTRAG_N from ((( orders AS os INNER JOIN "
        "order_descriptors AS od ON od.order_desc_id = os.order_desc_id) INNER JOIN order_codes AS oc ON oc.order_type_id = "
        "od.order_type_id) LEFT JOIN persons AS c1 ON os.DEPOSIT_C = c1.person_code) LEFT JOIN persons AS c2 ON os.CONTRAG_C = "
        "c2.person_code"));
    ExecuteTolerant(QStringLiteral("drop view v_order70_rpt"));
    // The fields are renamed with UN_ because report70 selects this view next to v_main_rpt, which
    // has its own CONTR_D_ID and CREATEDATE, and next to v_order63_rpt, which has its own BASE_ON.
    // Equal names would make the result ambiguous for a reader that looks fields up by name.
    ExecuteIfNotExists(QStringLiteral(
        "create view v_order70_rpt as select o70.doc_id, o70.UNDO_REG_N as UNDO_REG_N, o70.UNDO_DATE as UNDO_DATE, "
        "o70.UNDO_TYPE as UNDO_TYPE, o70.BASE_ON as UN_BASE_ON, o70.CONTR_D_ID as UN_CNTR, o70.CREATEDATE as UN_CRDATE, "
        "oc2.ORDER_NAME as UN_TYP_N from order70 AS o70 LEFT JOIN order_codes oc2 ON o70.UNDO_TYPE = oc2.order_type_id"));
    ExecuteTolerant(QStringLiteral("drop view v_order63_rpt"));
    // The action type appears twice on purpose of the data: C_T_CODE and C_T_NAME come from the
    // action found by reference, CORP_T_C from the order itself and CORP_T_N from the dictionary.
    // The dictionary is matched on partad_code here, whereas the order 62 lists match it on
    // kvb_code. The left joins keep an order whose action or security is not found.
    ExecuteIfNotExists(QStringLiteral(
        "create view v_order63_rpt as select o.DOC_ID, o.REFERENCE AS REFERENC, ca.C_T_CODE AS C_T_CODE, ca.C_T_NAME AS C_T_NAME, "
        "o.SECURITY_CODE AS SECURITY_C, sec.SHORT_NAME AS SECURITY_N, o.FIXING_DATE AS FIX_DAT, o.CORP_TYPE_CODE AS CORP_T_C, "
        "v.DISPLAY_VALUE AS CORP_T_N, o.DEPO_ACC_CODE AS DEPO_ACC_C, o.BASE_ON AS BASE_ON, o.issuer_code, o.issuer_name from "
        "(((order63 AS o LEFT JOIN securities AS sec ON o.SECURITY_CODE = sec.SECURITY_C) LEFT JOIN ol_corp_actions AS ca ON "
        "o.REFERENCE = ca.REFERENCE) LEFT JOIN v_partad_dict_evnt AS v ON v.partad_code = o.CORP_TYPE_CODE)"));

    // One report text serves orders 70 and 63: both bodies are left joined to the common header,
    // and the one that does not apply gives nulls. The two %s take the signatory's name and
    // position, %d the document id.
    UpsertSqlText(QStringLiteral("report70"),
                  QStringLiteral("select os.*, o70.*, o63.*, '%s' AS SIGN_FIO, '%s' AS SIGN_POS from (v_main_rpt AS os LEFT JOIN "
                                 "v_order70_rpt AS o70 ON o70.DOC_ID = os.DOC_ID) LEFT JOIN v_order63_rpt o63 ON o63.DOC_ID = "
                                 "os.DOC_ID where os.DOC_ID = %d"));
    AddSqlLink(148, QStringLiteral("report70"), QStringLiteral("RPT"), 0);
    // report63 is no longer used by descriptor 148, which now prints through report70. The links
    // go before the text they refer to.
    ExecuteStatement(QStringLiteral("delete from sql_descriptors where sql_id = 'report63'"));
    ExecuteStatement(QStringLiteral("delete from sqls where sql_id = 'report63'"));

    ownerListCategories_v51();

    ExecuteTolerant(QStringLiteral("drop view v_kvb_securities"));
    // Securities without a distribution centre count as the system's own. The test for null is
    // needed because dc = 'KVB' is not true for a null, and such rows would fall out of the view.
    ExecuteIfNotExists(QStringLiteral(
        "create view v_kvb_securities as select * from securities where isactive = 'Y' and (dc = 'KVB' or dc is null)"));
}

// Sets up format 2 of order 42 as descriptor 147, over the body table order40. It starts as a copy
// of the settings of descriptor 62 and then gets its own checks, copy text, report, XML text and
// template, each carrying the new corporate-action reference. Descriptor 62 keeps its texts, since
// the links are changed for 147 alone.
void order42Format2()
{
    const QString kind = lit_v51("Зарегистрированный в КВБ список");
    ExecuteInsertOrUpdate(QStringLiteral("insert into o_rep_forms (rep_form, order_type, description, version) values ('S', '42', "
                                         "%1, 1)")
                              .arg(kind),
                          QStringLiteral("update o_rep_forms set description=%1,version=1 where rep_form='S' and order_type='42'")
                              .arg(kind));
    ExecuteInsertOrUpdate(QStringLiteral("insert into control (systemid, varname, varvalue) values ('SYS', 'OL_REP_XML_CODE', 'GS062')"),
                          QString());

    // Comes before the texts below, all of which read or write this column.
    AddColumn(QStringLiteral("order40"), QStringLiteral("corporate_action_reference_KVB varchar(30)"));
    ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_templates (print_form_id) values (60)"), QString());
    // The descriptor is registered as inactive, while its print-form link just below is active.
    // Form 60 is entered in rpt_templates first, as both rows refer to it.
    ExecuteInsertOrUpdate(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, body_table, template_id, "
                                         "print_form_id, editor_version, isactive) values (147, '42', 'order40', -1, 60, 1, %1)")
                              .arg(FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), false)),
                          QString());
    InsertRowUnlessPresent(QStringLiteral("rpt_rel_od"),
                           {QStringLiteral("order_desc_id"), QStringLiteral("print_form_id"), QStringLiteral("isactive")},
                           {QStringLiteral("147"), QStringLiteral("60"), lit_v51("Y")}, 2);
    // Must run before the MoveSqlLinks and RenameOrderPage calls: they change links and a page on
    // 147 that this copy brings over from 62.
    CopyOrderDescriptorSettings(62, 147);
    RenameOrderPage(147, QStringLiteral("42_1"), QStringLiteral("42_2"));

    // Removes the checks of variant S in one go, so the three inserts below are its complete set
    // after any run. Checks of other variants are not touched.
    ExecuteStatement(QStringLiteral("delete from order_checks where order_desc_id = 147 and variant = 'S'"));
    addOrderCheck_v51(147, QStringLiteral("S"), "END_DATE", 0, "Отчетный период");
    addOrderCheck_v51(147, QStringLiteral("S"), "DEPO_ACC_C", 0, "Номер счета депо");
    addOrderCheck_v51(147, QStringLiteral("S"), "corporate_action_reference_KVB", 0, "Референс КД (КВБ)");

    // Unlike cpy63_1, this insert names no target columns, so the select list must follow the
    // column order of order40 exactly. The new reference stands last because the column was
    // appended to the table. "full" is quoted since it is a reserved word in SQL.
    UpsertSqlText(QStringLiteral("o42_2_cpy"),
                  QStringLiteral("insert into %s select %d as DOC_ID, DEPO_ACC_C, SECTION_C, SECURITY_C, START_DATE, END_DATE, "
                                 "SECTION_T, REP_FORM, PERIOD, ON_FINISH, \"full\", PERSON_C, OPEN_CLOSE, DPARAM, DEPOS_CODE, "
                                 "SEC_LIST, MAKE_TRANS, corporate_action_reference_KVB from %s where DOC_ID=%d"));
    // On descriptor 147 the link to order40_cpy2 gives way to the new text; the old text itself
    // stays for the descriptors that still use it.
    MoveSqlLinks(QStringLiteral("o42_2_cpy"), QStringLiteral("order40_cpy2"), 147, 147);

    // The report is derived from the version 46 script, so a change to that file reaches this
    // report too. Its whitespace is folded first, which gives the replacement below a predictable
    // text to match.
    QString report = LoadScriptResource(QStringLiteral("steps/v46/report40_2.sql")).simplified();
    // Puts the reference right after MAKE_TRANS in the select list, as CORP_ACT. The added piece
    // ends in its own comma, so the following column still parses. If the script ever loses the
    // exact text "o.MAKE_TRANS,", replace() changes nothing and reports nothing, and the column is
    // silently absent.
    report.replace(QStringLiteral("o.MAKE_TRANS,"), QStringLiteral("o.MAKE_TRANS, o.CORPORATE_ACTION_REFERENCE_KVB  as CORP_ACT ,"));
    UpsertSqlText(QStringLiteral("report42_2"), report);
    MoveSqlLinks(QStringLiteral("report42_2"), QStringLiteral("report40_2"), 147, 147);

    // An OPEN_CLOSE of 0 is turned into null, while other values pass unchanged: 1 stays 1.
    InsertStoredSql(QStringLiteral("xml42_2"),
                    QStringLiteral(" select o.DOC_ID as ID, os.DEPOSIT_C, os.CONTRAG_C, os.CONTR_D_ID, os.CREATEDATE, "
                                   "od.ORDER_TYPE_ID as ORDER_T_ID, os.EXECUTE_DT,   os.EXPIRAT_DT, os.REG_N, os.REG_DT, "
                                   "os.REJECTED, os.SIGNATUR, o.DEPO_ACC_C, o.SECTION_C, o.SECURITY_C, o.START_DATE, o.END_DATE,  "
                                   "o.SECTION_T, o.REP_FORM, o.PERIOD, o.ON_FINISH, o.\"full\", o.PERSON_C, "
                                   "o.CORPORATE_ACTION_REFERENCE_KVB, case when o.OPEN_CLOSE=0 then NULL else o.OPEN_CLOSE end "
                                   "as OPEN_CLOSE,      o.DPARAM, o.DEPOS_CODE, o.SEC_LIST, o.MAKE_TRANS from (orders as os "
                                   "inner join order40 as o on o.DOC_ID = os.DOC_ID) inner join order_descriptors  as od on "
                                   "od.order_desc_id = os.order_desc_id where o.DOC_ID=%d ")
                        .simplified());
    MoveSqlLinks(QStringLiteral("xml42_2"), QStringLiteral("xml40"), 147, 147);

    ExecuteStatement(QStringLiteral("delete from xml_templates where xml_template_name = 'IF042_2' and xml_template_version = 2"));
    // trimmed() cuts only the ends and keeps the line breaks inside the template, in contrast to
    // the SQL texts, which are folded with simplified().
    QString tmpl = LoadScriptResource(QStringLiteral("steps/v46/IF444_42.xml")).trimmed();
    // Adds the reference tag directly behind the security tag; tag=reference sits on it as an
    // attribute. As above, a template without the exact text <#security_c> would pass through
    // unchanged.
    tmpl.replace(QStringLiteral("<#security_c>"), QStringLiteral("<#security_c><#CORPORATE_ACTION_REFERENCE_KVB tag=reference>"));
    // Runs after the insertion so that the new tag is separated as well:
    // <#security_c><#CORPORATE_ACTION_REFERENCE_KVB tag=reference> becomes the same two tags with
    // a space between them.
    tmpl.replace(QStringLiteral("><"), QStringLiteral("> <"));
    // Refreshes a template row left by an earlier run; the insert that follows supplies it where
    // none exists. Only then is the descriptor tied to it, so the link finds a row in both cases.
    ExecuteStatement(QStringLiteral("update xml_templates set xml_template = %1 where xml_template_name = 'IF444_42_2' and "
                                    "xml_version = '2'")
                         .arg(StepLiteral(tmpl)));
    InsertRowUnlessPresent(QStringLiteral("xml_templates"),
                           {QStringLiteral("xml_template_name"), QStringLiteral("xml_version"),
                            QStringLiteral("xml_template_version"), QStringLiteral("xml_template")},
                           {lit_v51("IF444_42_2"), lit_v51("2"), QStringLiteral("2"), StepLiteral(tmpl)}, 2);
    SetDescriptorXmlTemplate(QStringLiteral("IF444_42_2"), 2, 147);

    AddTerminalReportForm(QStringLiteral("IS062"));
    AddTerminalReportForm(QStringLiteral("GS062"));
    ExecuteStatement(QStringLiteral("delete from terminal_reports where report_form = 'AS062'"));
}

// Prepares the exchange with the depository FMQ: a store for XSD templates, a wider key for the
// XML path map and its contents, the transaction type of each settlement type, and the forms that
// each initiating role may use.
void depositoryXmlMapping()
{
    // A template is identified by depository, form, schema type and version together, so several
    // versions of one form can stand side by side. body may be null, which lets a row exist before
    // its schema is loaded.
    ExecuteIfNotExists(QStringLiteral(
        "create table xsd_templates (dc varchar(3) not null, form_code varchar(5) not null, schema_type varchar(12) not null, "
        "version varchar(6) not null, body bytea, constraint xsd_templates$PrimaryKey primary key (dc, form_code, schema_type, "
        "version), constraint fk_xsd_templ_xml_sch_ty foreign key (schema_type) references xml_schema_types (schema_type))"));
    ExecuteTolerant(QStringLiteral("alter table xsd_templates drop column root_name"));
    InsertRowUnlessPresent(QStringLiteral("distr_center_tables"),
                           {QStringLiteral("dc"), QStringLiteral("table_name"), QStringLiteral("self_record")},
                           {lit_v51("FMQ"), lit_v51("xsd_templates"), lit_v51("Y")}, 2);

    // With field_name in the key, one XML path of an order can fill several fields; a key of order
    // and path alone would reject the second. This must be in place before the maps are filled
    // below.
    RunGuarded([] {
        AddColumn(QStringLiteral("xmlpath_rel_field"), QStringLiteral("frame_name varchar(64)"));
        // One statement, so the table is never left without a key.
        ExecuteStatement(QStringLiteral("alter table xmlpath_rel_field drop constraint xmlpath_rel_field$PrimaryKey, "
                                        "add constraint xmlpath_rel_field$PrimaryKey primary key (order_desc_id, xml_path, "
                                        "field_name)"));
    });
    RunGuarded([] { AddColumn(QStringLiteral("xmlpath_rel_field"), QStringLiteral("caption varchar(128)")); });
    // Comes after both new columns and the wider key are in place, as it fills the table they
    // belong to.
    FillDepositoryOrderXmlPathMaps();

    RunGuarded([] {
        AddColumn(QStringLiteral("dl_settlement_transaction_type_form_code"), QStringLiteral("transaction_type varchar(4)"));
    });
    // Every settlement type listed is a delivery except DPRC, which is a receipt. The codes are
    // the ones used with form ПР-02; rows of other forms or depositories keep their transaction
    // type.
    const std::pair<const char*, const char*> types[] = {{"OWNE", "DELI"}, {"OWNI", "DELI"}, {"DPTR", "DELI"},
                                                         {"INIT", "DELI"}, {"TERM", "DELI"}, {"DPRC", "RECE"}};
    // A pure update: a settlement type that has no row for this form is passed over, not added.
    for (const auto& [settlement, transaction] : types)
        ExecuteStatement(QStringLiteral("update dl_settlement_transaction_type_form_code set transaction_type = %1 where dc = 'FMQ' "
                                        "and form_code = %2 and settlement_transaction_type = %3")
                             .arg(lit_v51(transaction), lit_v51("ПР-02"), lit_v51(settlement)));

    // The key spans all three columns, so a role and a form pair up at most once per depository.
    // The foreign keys require the centre and the role code to exist before the rows below go in.
    ExecuteIfNotExists(QStringLiteral(
        "create table depo_initiating_party_role_form_code (dc varchar(5) not null, party_role_code varchar(4) not null, "
        "form_code varchar(5) not null, constraint depo_initiating_party_role_form_code$PrimaryKey primary key (dc, "
        "party_role_code, form_code), constraint fk_diprc_dc foreign key (dc) references distribution_centers "
        "(distribution_center), constraint fk_diprc_dipr foreign key (party_role_code) references depo_initiating_party_role "
        "(code))"));
    // Five roles may use five forms each, DEPO three and HTRD one: 5 * 5 + 3 + 1 = 29 rows. Taking
    // a form out of this list does not withdraw it from a database that already holds the row,
    // since the loop only inserts.
    const std::pair<const char*, std::vector<const char*>> roles[] = {
        {"ACCM", {"ПР-01", "ПР-02", "ПР-04", "ПР-06", "ПР-07"}}, {"LEGA", {"ПР-01", "ПР-02", "ПР-04", "ПР-06", "ПР-07"}},
        {"ACCO", {"ПР-01", "ПР-02", "ПР-04", "ПР-06", "ПР-07"}}, {"SECO", {"ПР-01", "ПР-02", "ПР-04", "ПР-06", "ПР-07"}},
        {"SECM", {"ПР-01", "ПР-02", "ПР-04", "ПР-06", "ПР-07"}}, {"DEPO", {"ПР-01", "ПР-02", "ПР-04"}},
        {"HTRD", {"ПР-01"}},
    };
    for (const auto& [role, forms] : roles)
        for (const char* form : forms)
            ExecuteInsertOrUpdate(QStringLiteral("insert into depo_initiating_party_role_form_code (dc, party_role_code, form_code) "
                                                 "values ('FMQ', %1, %2)")
                                      .arg(lit_v51(role), lit_v51(form)),
                                  QString());
}

void errorList()
{
    ExecuteIfNotExists(QStringLiteral(
        "create table error_list (error_list_id integer generated by default as identity, error_list_code varchar(20), "
        "error_index integer, error_mark varchar(1), error_text varchar(255), constraint error_list$PrimaryKey primary key "
        "(error_list_id))"));
    // The index on the code replaces the old one, and a new table gets it too.
    ExecuteStatement(QStringLiteral("drop index if exists xak_error_list"));
    // The index is not unique, so several rows may share one error_list_code. The "if not exists"
    // lets the step run again once the index is there.
    ExecuteStatement(QStringLiteral("create index if not exists xak_error_list_code on error_list (error_list_code)"));
}

// The working reports on orders 62 and 63. The inner select fixes the keep status and order types,
// and the outer one makes its aliases, such as order_num_out, usable in conditions appended after
// "where 1=1". The order data are left joined through order_doc_id, so a report whose order has no
// ol_order62 row is still listed, with those fields null.
QString kvbReportsSql_v51()
{
    return QStringLiteral(
        "select d.* from (select d.doc_id, d.doc_date, d.doc_num, d.doc_status, d.doc_read, rp.order_reg_no_sgd as order_num, "
        "rp.order_reg_no as order_num_out, rp.order_t_id as code_tran, rp.order_t_n as name_tran, ord62.message_function as "
        "code_ass, rp.out_form as out_form, ds.description as doc_status_desc, ord62.corporate_action_reference_kvb as reference, "
        "ord62.corporate_action_code as c_d_code, cod.display_value as c_d_code_desc, ord62.issuer_name as issuer_nam, "
        "ord62.code_rest as code_rest, ord62.record_date as fixing_dat from (((((documents d inner join doc_status ds on "
        "ds.doc_status = d.doc_status) inner join doc_types dt on dt.doc_type = d.doc_type) inner join reports rp on rp.doc_id = "
        "d.doc_id) left join ol_order62 ord62 on rp.order_doc_id=ord62.doc_id) inner join doc_keep_status ks on ks.keep_status = "
        "d.keep_status) left join v_partad_dict_evnt cod on cod.kvb_code = ord62.corporate_action_code WHERE d.keep_status ='WORK' "
        "and rp.order_t_id in ('62','63') ) as d where 1=1 ");
}

// The corporate-action documents of the depository's exchange: the
// notices, the orders 62 and 63 and the reports on order 62.
QString corpActionDocs(const QString& kinds, const QString& keep)
{
    return CorpActionDocsList({CorpActionDocsSelect(CorpActionDocs::Kinds, QStringLiteral("q_docs_corp_acts"), kinds, keep),
                               CorpActionDocsSelect(CorpActionDocs::Orders62And63, QStringLiteral("documents"), kinds, keep),
                               CorpActionDocsSelect(CorpActionDocs::ReportsOf62, QStringLiteral("documents"), kinds, keep)});
}

// Brings the category lists in line with the read mark and the merged document lists. Columns are
// changed by deleting and adding again, which replaces the caption, source and position and avoids
// a second column of the same name on a repeated run.
void corporateActionCategories_v51()
{
    auto cat = TDocCategory::CreateDocCategory();
    withCategory(*cat, "Сбор списка владельцев ценных бумаг", "Корпоративные действия", [](TDocCategory& c) {
        c.UpdateSQLStr(corpActCollectionSql());
        c.AddColumn(QStringLiteral("doc_date"), QStringLiteral("Дата документа"), QStringLiteral("doc_date"), 120);
    });
    const QString kinds = QStringLiteral("'NPTI', 'OLADVICE', 'CORPACT', 'OWNREQ', 'OWNERNOT'");
    withCategory(*cat, "Корпоративные действия", "Документооборот с КВБ", [&](TDocCategory& c) {
        c.UpdateSQLStr(corpActionDocs(kinds, QStringLiteral("WORK")));
        // The list is rebuilt from nothing, so columns that belonged to the former query cannot
        // remain. The numbers 10 to 50 give the order and leave gaps for later insertions.
        c.DelAllColumn();
        const struct {
            const char* field;
            const char* caption;
            int order;
        } columns[] = {{"doc_num", "Номер документа", 10},
                       {"doc_date", "Дата документа", 20},
                       {"doc_type_desc", "Тип документа", 30},
                       {"doc_status_desc", "Состояние документа", 40},
                       {"keep_status_desc", "Статус хранения", 50}};
        for (const auto& col : columns)
            c.AddColumn(QString::fromLatin1(col.field), QString::fromUtf8(col.caption), QString::fromLatin1(col.field), col.order);
    });
    // The archive takes the same query with another keep status. Its columns are not rebuilt here.
    withCategory(*cat, "Архив", "Корпоративные действия",
                 [&](TDocCategory& c) { c.UpdateSQLStr(corpActionDocs(kinds, QStringLiteral("ARCHIVE"))); });

    // These lists lose the keep status column. "Корпоративные действия" is among them, so of the
    // five columns given to it above, four remain at the end, up to doc_status_desc.
    const std::pair<const char*, const char*> withoutKeepStatus[] = {
        {"Уведомления из реестров", "Документооборот с КВБ"},
        {"Архив", "Уведомления из реестров"},
        {"Информационные письма", "Документооборот с КВБ"},
        {"Архив", "Информационные письма"},
        {"Корпоративные действия", "Документооборот с КВБ"},
        {"Запросы на списки владельцев (старый формат)", "Корпоративные действия"},
        {"Извещения по выплате доходов", "Корпоративные действия"},
    };
    for (const auto& [caption, parent] : withoutKeepStatus)
        withCategory(*cat, caption, parent, [](TDocCategory& c) { c.DelColumn(QStringLiteral("keep_status_desc")); });

    // Four report lists get the same column, taken from r.order_reg_no, at position 40. The alias
    // r must therefore exist in the query of each category named here.
    const std::pair<const char*, const char*> regNoCategories[] = {
        {"Отчеты", "Документооборот с КВБ"},
        {"По поручениям депо", "Отчеты"},
        {"Информационные запросы", "Отчеты"},
        {"Архив", "Отчеты"},
    };
    for (const auto& [caption, parent] : regNoCategories)
        withCategory(*cat, caption, parent, [](TDocCategory& c) {
            c.DelColumn(QStringLiteral("order_reg_no"));
            c.AddColumn(QStringLiteral("order_reg_no"), QStringLiteral("Исх.№ поручения"), QStringLiteral("r.order_reg_no"), 40);
        });
    // Here the source is the plain name order_num_out and not a table column, because the list's
    // query, set at the end of this function, wraps its select and exposes only the aliases.
    withCategory(*cat, "Отчеты КВБ", "Сбор списка владельцев ценных бумаг", [](TDocCategory& c) {
        c.DelColumn(QStringLiteral("order_num_out"));
        c.AddColumn(QStringLiteral("order_num_out"), QStringLiteral("Исх.№ поручения"), QStringLiteral("order_num_out"), 30);
    });
    withCategory(*cat, "Документооборот с КВБ поручения", "", [](TDocCategory& c) {
        c.DelColumn(QStringLiteral("doc_date"));
        c.AddColumn(QStringLiteral("doc_date"), QStringLiteral("Дата документа"), QStringLiteral("d.doc_date"), 30);
    });
    withCategory(*cat, "Отчеты КВБ", "Сбор списка владельцев ценных бумаг",
                 [](TDocCategory& c) { c.UpdateSQLStr(kvbReportsSql_v51()); });
}

// Extends the corporate-action data: new columns, converted deadlines, categories, the status
// "list not required", the checklist table and the editor pages of descriptor 201. Columns come
// first and the tables that refer to ol_corp_actions later.
void corporateActions_v51()
{
    for (const char* column : {"CFINISH_DAT timestamp(3)", "CTFINISH_DA varchar(8)", "rep_num varchar(18)", "rep_date timestamp(3)"})
        AddColumn(QStringLiteral("ol_corp_actions"), QString::fromLatin1(column));
    AllowZeroLengthForTable(QStringLiteral("ol_corp_actions"));
    ChangeNVarCharColumnLength(QStringLiteral("rd_owner_list"), QStringLiteral("okpo"), 8, true);
    ChangeNVarCharColumnLength(QStringLiteral("ol_shareholders"), QStringLiteral("okpo"), 8, true);
    AddColumn(QStringLiteral("ol_shareholders"), QStringLiteral("old_shareholder_code varchar(20)"));

    ConvertCorpActionDeadlines();
    // The corporate-action views are made once, in their form with the read
    // mark, at the end of the step: nothing in between reads them.
    corporateActionCategories_v51();
    // Renews the text alone. Step 49 has already linked rep62_2_v1 to descriptor 146 as number 2,
    // and that link stays valid because the id is unchanged.
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("rep62_2_v1"));

    // The status is entered before doc_type2status allows it for CORPACT, so the pair does not
    // refer to a status that is still unknown.
    ExecuteInsertOrUpdate(QStringLiteral("insert into doc_status (doc_status, description, filtered) values ('OLNREQUIRED', %1, 1)")
                              .arg(lit_v51("Список не требуется")),
                          QString());
    InsertRowUnlessPresent(QStringLiteral("doc_type2status"), {QStringLiteral("doc_type"), QStringLiteral("doc_status")},
                           {lit_v51("CORPACT"), lit_v51("OLNREQUIRED")}, 2);
    AllowZeroLengthForTable(QStringLiteral("ol_corp_actions"));

    // Each checklist row has its own required id, while the action and the report are optional.
    // doc_id refers to reports and not to documents, so a row can name only a document that has a
    // report entry.
    ExecuteIfNotExists(QStringLiteral(
        "create table ol_corp_action_cklst (corp_action_id integer, doc_id integer, ol_cacklst_id integer not null, "
        "shh_check_ integer, report_id integer, result varchar(1), shareholde varchar(20), name varchar(255), account_id "
        "varchar(20), account_ty varchar(4), error_code integer, error_text varchar(255), field_name varchar(128), field_desc "
        "varchar(255), contragent varchar(18), create_dat timestamp(3), critic varchar(1), "
        "constraint ol_corp_action_cklst$PrimaryKey primary key (ol_cacklst_id), "
        "constraint fk_ol_corpact_cklst_corpact foreign key (corp_action_id) references ol_corp_actions (corp_action_id), "
        "constraint fk_ol_corpact_cklst_reports foreign key (doc_id) references reports (doc_id))"));
    // Added with its default at once, unlike doc_read: existing rows are all meant to start as
    // 'N', so the server may fill them.
    AddColumn(QStringLiteral("ol_corp_action_cklst"), QStringLiteral("processed varchar(1) default 'N'"));

    // The documents page is removed and added again so that it moves to place 7, behind the page
    // for unregistered items at 6.
    ExecuteStatement(QStringLiteral("delete from order_views where order_desc_id = 201 and editor_uid = 'ol_corpact_docs'"));
    AddOrderPage(201, QStringLiteral("ol_corpact_unreg"), 6);
    AddOrderPage(201, QStringLiteral("ol_corpact_docs"), 7);
}

void helpAndRights()
{
    // The id serves as key and as file name: BIG_SIZE is loaded from steps/v51/BIG_SIZE into the
    // row with help_id BIG_SIZE. The row is inserted first because the file is then stored into it
    // by that key.
    for (const char* id : {"BIG_SIZE", "HELP_DB"}) {
        const QString helpId = QString::fromLatin1(id);
        ExecuteInsertOrUpdate(QStringLiteral("insert into help_files (help_id) values (%1)").arg(StepLiteral(helpId)), QString());
        LoadStepResourceToBlob(QStringLiteral("steps/v51/") + helpId, QStringLiteral("help_files"), QStringLiteral("help_file"),
                               QStringLiteral("help_id"), helpId);
    }
    AddColumn(QStringLiteral("files_arh"), QStringLiteral("move_hdd varchar(1)"));
    // The items of the right go before the right itself, which they refer to.
    ExecuteStatement(QStringLiteral("delete from s_perm_items where permission_id = 'CUTDB'"));
    ExecuteStatement(QStringLiteral("delete from s_permissions where permission_id = 'CUTDB'"));
    // Changes the wording only; a database without the COMPACT right does not gain it here.
    ExecuteStatement(QStringLiteral("update s_permissions set permission_short_name = %1, permission_descr = %2 where "
                                    "permission_id = 'COMPACT'")
                         .arg(lit_v51("Оптимизация БД"), lit_v51("Разрешение на оптимизацию базы данных")));
}

// Corrects one list column, removes orphaned categories with what hangs on them, and then gives
// the remaining categories the read filter. The filter insert comes last so that no filter is made
// for a category about to be deleted.
void categoryCleanUps()
{
    auto cat = TDocCategory::CreateDocCategory();
    withCategory(*cat, "Извещения по выплате доходов", "Корпоративные действия", [](TDocCategory& c) {
        c.DelColumn(QStringLiteral("doc_status_desc"));
        c.AddColumn(QStringLiteral("doc_status_desc"), QStringLiteral("Состояние"), QStringLiteral("ds.description"), 30);
    });

    // Categories whose parent is gone, one pass: a child of such a category
    // stays until a later run. Their list columns and filters go with them.
    const QString orphans = QStringLiteral(
        "select d.doc_category_id from doc_categories d where (not(d.parent_category_id is null)) and (not Exists(select * from "
        "doc_categories where doc_category_id = d.parent_category_id))");
    // The ids are fixed once, so the three deletes work on the same set even though the last one
    // creates new orphans. "on commit drop" ties the table to the current transaction: the
    // statements have to run inside one, because under autocommit the table would be gone before
    // the first delete.
    ExecuteStatement(QStringLiteral("create temporary table tmp_orphan_categories on commit drop as ") + orphans);
    ExecuteStatement(QStringLiteral("delete from doc_list_columns where doc_category_id in (select doc_category_id from "
                                    "tmp_orphan_categories)"));
    // This table calls its reference doc_category, not doc_category_id as in doc_list_columns.
    // Both dependants are cleared before the categories, while the rows they refer to still exist.
    ExecuteStatement(QStringLiteral("delete from doc_filters where doc_category in (select doc_category_id from tmp_orphan_categories)"));
    ExecuteStatement(QStringLiteral("delete from doc_categories where doc_category_id in (select doc_category_id from "
                                    "tmp_orphan_categories)"));
    // Frees the name at once, without waiting for the commit.
    ExecuteStatement(QStringLiteral("drop table tmp_orphan_categories"));

    // Adds the filter "dread" where a category lacks it; the "not exists" keeps a second run from
    // adding it twice.
    ExecuteStatement(QStringLiteral("insert into doc_filters (doc_category, filter_mnemonic) select c.doc_category_id, 'dread' from "
                                    "doc_categories c where not exists (select 1 from doc_filters f where f.doc_category = "
                                    "c.doc_category_id and f.filter_mnemonic = 'dread')"));
}

// Removes owner-list requests whose file is marked as archived although files_arh has no row for
// it, which means its contents can no longer be found there. The ids are collected in full before
// anything is deleted, since the deletes change the very tables the query reads.
void lostOwnerListRequests()
{
    std::vector<int> docs;
    std::vector<int> files;
    // A document appears once per lost file, so its id can occur twice in docs; the repeated
    // delete then finds no rows. One lost file is enough to select the document.
    QSqlQuery& q = OpenQuery(QStringLiteral(
        "select d.doc_id, df.file_id from (documents as d inner join doc_file as df on d.doc_id=df.doc_id) inner join files as fs "
        "on df.file_id=fs.file_id where d.doc_type ='OWNREQ' and fs.archived ='Y' and not Exists(select 1 from files_arh where "
        "files_arh.file_id = fs.file_id)"));
    while (q.next()) {
        docs.push_back(q.value(0).toInt());
        files.push_back(q.value(1).toInt());
    }
    // The query object is shared, given out by reference, so it is closed before the next
    // statements run.
    CloseQuery();
    for (int doc : docs) {
        // The link rows in doc_file go first, as they refer to both the document and the file;
        // documents follow, and the files come last in a loop of their own.
        ExecuteStatement(QStringLiteral("delete from doc_file where doc_id = %1").arg(doc));
        ExecuteStatement(QStringLiteral("delete from documents where doc_id = %1").arg(doc));
    }
    for (int file : files)
        ExecuteStatement(QStringLiteral("delete from files where file_id = %1").arg(file));
}

} // namespace

// Runs the parts in the order their data need: the read mark comes first because later lists
// select doc_read, and the tables of orders 63 and 42 precede the corporate-action lists that use
// them. The views are rebuilt near the end, and the clean-ups follow once the categories have
// their final form.
ZELT_VERSION_STEP(51)
{
    SetSchemaVersion(QStringLiteral("51"), true);
    readMarks();
    // On a repeated run the constraint already exists and the statement fails, hence the tolerant
    // call. It stands before the print-form links of descriptors 148 and 147 are written, so those
    // are already subject to it.
    ExecuteTolerant(QStringLiteral("alter table rpt_rel_od add constraint idx_rpt_rel_od unique(order_desc_id, print_form_id)"));
    transitAgreementTemplate();
    order63();
    order42Format2();
    depositoryXmlMapping();
    errorList();
    corporateActions_v51();
    helpAndRights();
    ReplaceCorporateActionViews(CorpActsViewForm::Version51);
    categoryCleanUps();
    lostOwnerListRequests();
}
