// The tables that the version steps up to 41 create, as they stand at version
// 41: every column with its kind of type, length, nullability where the
// schema says it, and the key. A table or column whose step the library does
// not carry yet is left out (counted in the test's output), so the test grows
// with the steps.
#include "StepChain.h"

#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// Says what the column test does about null. Unchecked rows leave the point out of the comparison,
// so a column listed that way passes whether or not it takes nulls. NotNull and Nullable are both
// compared with the catalogue, and a difference in either direction fails the row.
enum Nullability { Unchecked, NotNull, Nullable };

// One row of kTables. It serves both tests: the table test checks the key, and the column test
// takes createdBy from it to decide whether the table's columns can be looked at. The members
// point at string literals, which live as long as the program, so rows own nothing and copy
// freely.
struct TableShape
{
    // Written in lower case, as PostgreSQL stores names that were not quoted. to_regclass folds an
    // unquoted name itself, but facts() compares it with table_name letter by letter, so a capital
    // here would make the table appear to exist while having no columns.
    const char* table;
    // The version number whose step must be in the library before the row is checked. For a row
    // with the key "dropped" it is the version by which the table is gone, which is why
    // security_type carries 41 among neighbours with 18.
    int createdBy;
    // Compared as one whole string, so the columns stand in index order, separated by commas
    // without spaces. "file_id,sign_no" matches a primary key on (file_id, sign_no), but not one
    // on (sign_no, file_id).
    const char* key;
};

// One row of kColumns: what a single column must look like. It is tied to its table only by the
// name, through which the column test finds the creating step in kTables. A new table therefore
// needs a row there before its columns can be matched to the right step.
struct ColumnShape
{
    // Must be spelled exactly as in kTables. The lookup of the creating step falls back to 0 for a
    // name that is not there, and the row is then judged by whether a step 0 exists.
    const char* table;
    // Compared exactly with column_name in the catalogue, so it is in lower case too. A misspelt
    // name is reported as a missing column, except in an "absent" row, where it would pass
    // unnoticed.
    const char* column;
    // int, counter (an integer filled by the database), text(n) (varchar of that
    // length, or citext), memo (unbounded text), double, datetime, bytea,
    // char(n), absent (dropped by then)
    const char* type;
    // Looked at only when the column exists, and independently of the type, so one row can report
    // a wrong type and a wrong nullability in the same run.
    Nullability nullability;
    // Zero adds no condition beyond the table's own step. A larger number is a second condition:
    // tranzit_docs.kvb_checking is "absent" with step 41, and while a library has step 17 but not
    // 41 the row is skipped, because the drop it expects has not been made.
    int step;
};

// The tables the version steps create, each with the step that creates it and
// its key at version 41: the columns of the primary key, "unique:" and the
// columns of a unique index, "-" for none, "dropped" for a table gone by then.
const TableShape kTables[] = {
    {"files_arh", 4, "file_id"},
    {"order91", 16, "doc_id"},
    {"tranzit_docs", 17, "tranzit_doc_id"},
    {"tranzit_doc_agr_sell", 17, "tranzit_doc_id"},
    {"tranzit_agrement_text", 17, "agrement_code"},
    {"tranzit_files_dtl", 17, "file_id"},
    {"imp_files_signs", 17, "file_id,sign_no"},
    {"trzt_agr_r_prop", 17, "tranzit_doc_id,seller_or_buyer"},
    {"trzt_agr_c_prop", 17, "tranzit_doc_id,seller_or_buyer"},
    {"bank_props", 17, "bank_prop_id"},
    {"clearing_organizations", 17, "person_code,proper_cod"},
    {"trzt_agr_contragents", 17, "agrement_code,person_code"},
    {"trzt_agr_order_rel", 17, "agrement_code,order_type_id"},
    {"doc_type2status", 17, "doc_type,doc_status"},
    {"dd_rel_types", 17, "relation_type"},
    {"doc_doc", 17, "doc1_id,doc2_id,relation_type"},
    {"order164", 17, "doc_id"},
    {"o_oper_mode", 17, "oper_mode"},
    {"s_counters", 18, "counter_id"},
    {"doc_filters", 18, "doc_category,filter_mnemonic"},
    {"security_type", 41, "dropped"},
    {"transforms", 18, "transform_id"},
    {"out_docs", 18, "-"},
    {"o_price_type", 18, "price_type"},
    {"sig_keys", 23, "key_id,person_code"},
    {"xml_templates", 23, "xml_template_id"},
    {"licence", 25, "licence_id,tranzit_doc_id"},
    {"trzt_subscrlist", 25, "tranzit_doc_id"},
    {"trzt_contragents", 25, "trzt_contragent_id"},
    {"rd_payments", 29, "tranzit_doc_id,payment_id"},
    {"rd_owners", 29, "tranzit_doc_id,payment_id,owner_id"},
    {"doc_type_categories", 30, "doc_tc_id,order_type_id"},
    {"docs_info", 32, "doc_info_id"},
    {"issuers", 32, "issuer_id"},
    {"certificates", 34, "key_id"},
    {"security_type_07", 36, "-"},
    {"help_files", 37, "help_id"},
    {"settlements_centres", 39, "settlement_centre_id"},
    {"range_bank_cur", 39, "rn_bnk_cur_id"},
    {"range_bank_kinds", 39, "rn_bnk_kind_id"},
    {"s_update_dtl", 40, "update_dtl_id"},
    {"xml_schemas", 41, "xml_schema_id"},
    {"person_reg_docs", 41, "person_reg_doc_id"},
    {"pg_based_info", 41, "based_info_id"},
    {"tranzit_doc_checkings", 41, "tranzit_checking_id"},
    {"pg_insttodeliver", 41, "tranzit_doc_id"},
    {"pg_person_dtl_info", 41, "person_dtl_id"},
    {"pg_client_info", 41, "tranzit_doc_id,client_type,client_id"},
    {"pg_reqforstatement", 41, "tranzit_doc_id"},
    {"contragentaccounts", 41, "contragent_acc_id"},
    {"o_rep_forms", 41, "rep_form,order_type"},
    {"pg_imports", 41, "unique:doc_id"},
    {"pg_exports", 41, "unique:doc_id,mes_type"},
    {"tranzit_contragents", 41, "person_code"},
    {"tc_rel_prd", 41, "tranzit_contragents_id,person_doc_id"},
    {"tranzit_check_reqv", 41, "check_reqv_id"},
};

// Every column at version 41, with the step that last gives it its shape there
// (0: the step that creates the table). Changes of later versions are noted.
const ColumnShape kColumns[] = {
    {"files_arh", "file_id", "int", NotNull, 0},
    {"files_arh", "file_body", "bytea", Unchecked, 0},
    {"files_arh", "file_sign", "bytea", Unchecked, 0},
    // files_arh: move_hdd text(1): version 51
    {"order91", "doc_id", "int", NotNull, 0},
    {"order91", "depo_acc_c", "text(12)", Unchecked, 0},
    {"order91", "deponent_c", "text(12)", Unchecked, 0},
    {"order91", "base_on", "text(254)", Unchecked, 0},
    {"order91", "section_co", "text(17)", Unchecked, 0},
    {"tranzit_docs", "tranzit_doc_id", "counter", NotNull, 0},
    {"tranzit_docs", "doc_id", "int", NotNull, 0},
    {"tranzit_docs", "is_current", "text(1)", NotNull, 0},
    {"tranzit_docs", "conversation_id", "text(50)", Unchecked, 0},
    {"tranzit_docs", "originator_code", "text(12)", Unchecked, 0},
    {"tranzit_docs", "recipient_code", "text(12)", Unchecked, 0},
    {"tranzit_docs", "contragent_code", "text(12)", Unchecked, 0},
    {"tranzit_docs", "kvb_recept_time", "datetime", Unchecked, 0},
    {"tranzit_docs", "kvb_letter_id", "int", Unchecked, 0},
    {"tranzit_docs", "orig_conf_send_time", "datetime", Unchecked, 0},
    {"tranzit_docs", "recipient_deliv_time", "datetime", Unchecked, 0},
    {"tranzit_docs", "letter_id", "int", Unchecked, 0},
    {"tranzit_docs", "letter_guid", "text(50)", Unchecked, 0},
    {"tranzit_docs", "recipient_letter_id", "int", Unchecked, 0},
    {"tranzit_docs", "kvb_checking", "absent", Unchecked, 41},
    {"tranzit_docs", "recipient_checking", "absent", Unchecked, 41},
    {"tranzit_docs", "mail_address", "text(128)", Unchecked, 0},
    {"tranzit_docs", "mail_type", "text(3)", Unchecked, 0},
    {"tranzit_docs", "send_time", "datetime", Unchecked, 0},
    {"tranzit_docs", "kvb_recipient_conf_deliv_time", "datetime", Unchecked, 0},
    {"tranzit_docs", "orig_final_deliv_conf_send_time", "datetime", Unchecked, 0},
    {"tranzit_docs", "store_in_kvb", "text(1)", NotNull, 0},
    {"tranzit_docs", "encrypted", "text(1)", NotNull, 0},
    {"tranzit_docs", "delivery_timed_out", "text(1)", NotNull, 0},
    {"tranzit_docs", "max_delivery_time", "datetime", Unchecked, 0},
    {"tranzit_docs", "order_desc_id", "int", Unchecked, 0},
    // tranzit_docs: doc_version_id, depositary_code: version 48; validate_on_check: 59; subject, comment: 79; doc_code: 85; transfer_agent_contract: 90; currency_control: 104
    {"tranzit_doc_agr_sell", "tranzit_doc_id", "int", NotNull, 0},
    {"tranzit_doc_agr_sell", "agrement_code", "text(12)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "prop_curr", "text(1)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "file_id", "int", Unchecked, 0},
    {"tranzit_doc_agr_sell", "agreed", "text(1)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "agreement_name", "text(120)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "agreement_num", "text(120)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "agreement_date", "datetime", Unchecked, 0},
    {"tranzit_doc_agr_sell", "with_deponent_code", "text(12)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "with_person", "text(120)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "with_represent", "text(120)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "with_base_on", "text(120)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "with_bp_code", "text(35)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "dep_deponent_code", "text(12)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "dep_person", "text(120)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "dep_represent", "text(120)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "dep_base_on", "text(120)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "dep_bp_code", "text(30)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "security_code", "text(12)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "quantity", "int", Unchecked, 0},
    {"tranzit_doc_agr_sell", "price", "double", Unchecked, 0},
    {"tranzit_doc_agr_sell", "ammount", "double", Unchecked, 0},
    {"tranzit_doc_agr_sell", "deal_price", "double", Unchecked, 0},
    {"tranzit_doc_agr_sell", "currency_deal", "text(3)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "currency_settle", "text(3)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "value_date", "datetime", Unchecked, 0},
    {"tranzit_doc_agr_sell", "with_deponent_name", "text(120)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "with_depo_acc_code", "text(12)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "with_acc_ow_code", "text(12)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "with_section_code", "text(17)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "dep_deponent_name", "text(120)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "dep_depo_acc_code", "text(12)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "dep_acc_ow_code", "text(12)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "dep_section_code", "text(17)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "clearing_org_bp_code", "text(35)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "dep_name", "text(128)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "with_name", "text(128)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "add_info", "memo", Unchecked, 0},
    {"tranzit_doc_agr_sell", "dep_address", "text(255)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "dep_location", "text(120)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "with_address", "text(255)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "with_location", "text(120)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "send_text_with_doc", "text(1)", Unchecked, 0},
    {"tranzit_doc_agr_sell", "price_type", "text(4)", Unchecked, 18},
    {"tranzit_doc_agr_sell", "qty_type", "text(4)", Unchecked, 18},
    {"tranzit_doc_agr_sell", "with_inn", "text(12)", Unchecked, 25},
    {"tranzit_doc_agr_sell", "dep_inn", "text(12)", Unchecked, 25},
    {"tranzit_doc_agr_sell", "with_deponent_fullname", "text(255)", Unchecked, 25},
    {"tranzit_doc_agr_sell", "dep_deponent_fullname", "text(255)", Unchecked, 25},
    {"tranzit_doc_agr_sell", "with_repr_inn", "text(12)", Unchecked, 25},
    {"tranzit_doc_agr_sell", "dep_repr_inn", "text(12)", Unchecked, 25},
    {"tranzit_doc_agr_sell", "with_repr_deponent_fullname", "text(255)", Unchecked, 25},
    {"tranzit_doc_agr_sell", "dep_repr_deponent_fullname", "text(255)", Unchecked, 25},
    {"tranzit_doc_agr_sell", "with_rep_acc_ow_code", "text(12)", Unchecked, 25},
    {"tranzit_doc_agr_sell", "with_rep_deponent_name", "text(120)", Unchecked, 25},
    {"tranzit_doc_agr_sell", "with_rep_depo_acc_code", "text(12)", Unchecked, 25},
    {"tranzit_doc_agr_sell", "with_rep_section_code", "text(17)", Unchecked, 25},
    {"tranzit_doc_agr_sell", "with_rep_address", "text(255)", Unchecked, 25},
    {"tranzit_doc_agr_sell", "with_rep_location", "text(120)", Unchecked, 25},
    {"tranzit_doc_agr_sell", "with_rep_deponent_code", "text(12)", Unchecked, 25},
    {"tranzit_doc_agr_sell", "with_represent_code", "text(12)", Unchecked, 25},
    {"tranzit_doc_agr_sell", "dep_rep_acc_ow_code", "text(12)", Unchecked, 25},
    {"tranzit_doc_agr_sell", "dep_rep_deponent_name", "text(120)", Unchecked, 25},
    {"tranzit_doc_agr_sell", "dep_rep_depo_acc_code", "text(12)", Unchecked, 25},
    {"tranzit_doc_agr_sell", "dep_rep_section_code", "text(17)", Unchecked, 25},
    {"tranzit_doc_agr_sell", "dep_rep_address", "text(255)", Unchecked, 25},
    {"tranzit_doc_agr_sell", "dep_rep_location", "text(120)", Unchecked, 25},
    {"tranzit_doc_agr_sell", "dep_rep_deponent_code", "text(12)", Unchecked, 25},
    {"tranzit_doc_agr_sell", "dep_represent_code", "text(12)", Unchecked, 25},
    {"tranzit_doc_agr_sell", "with_repr_deponent_name", "absent", Unchecked, 25},
    {"tranzit_doc_agr_sell", "dep_repr_deponent_name", "absent", Unchecked, 25},
    {"tranzit_agrement_text", "agrement_code", "text(12)", NotNull, 0},
    {"tranzit_agrement_text", "name", "text(120)", NotNull, 0},
    {"tranzit_agrement_text", "file_text", "bytea", Unchecked, 0},
    {"tranzit_agrement_text", "status", "text(1)", Unchecked, 0},
    {"tranzit_agrement_text", "comment", "text(128)", Unchecked, 23},
    {"tranzit_files_dtl", "tranzit_doc_id", "int", Unchecked, 0},
    {"tranzit_files_dtl", "file_id", "int", NotNull, 0},
    {"tranzit_files_dtl", "sendfilename", "text(12)", Unchecked, 0},
    {"tranzit_files_dtl", "kvb_storage_doc_id", "int", Unchecked, 0},
    {"tranzit_files_dtl", "contr_doc_id", "int", Unchecked, 0},
    {"tranzit_files_dtl", "store_in_kvb", "text(1)", NotNull, 0},
    {"tranzit_files_dtl", "recipient_doc_id", "int", Unchecked, 0},
    {"tranzit_files_dtl", "encrypted", "text(1)", Unchecked, 38},
    {"tranzit_files_dtl", "delivery_timed_out", "text(1)", Unchecked, 38},
    {"tranzit_files_dtl", "max_delivery_time", "datetime", Unchecked, 38},
    // tranzit_files_dtl: transfer_agent_contract: version 90; ident_code: 93
    {"imp_files_signs", "file_id", "int", NotNull, 0},
    {"imp_files_signs", "sign_no", "int", NotNull, 0},
    {"imp_files_signs", "key_id", "text(255)", Unchecked, 23},
    {"imp_files_signs", "sign_result", "int", Unchecked, 0},
    {"imp_files_signs", "person_code", "text(12)", Unchecked, 0},
    {"imp_files_signs", "surname", "text(255)", Unchecked, 41},
    {"imp_files_signs", "organization_name", "text(255)", Unchecked, 41},
    {"trzt_agr_r_prop", "tranzit_doc_id", "int", NotNull, 0},
    {"trzt_agr_r_prop", "seller_or_buyer", "text(1)", NotNull, 0},
    {"trzt_agr_r_prop", "bank_name", "text(120)", Unchecked, 0},
    {"trzt_agr_r_prop", "bank_city", "text(120)", Unchecked, 0},
    {"trzt_agr_r_prop", "bank_bic", "text(9)", Unchecked, 0},
    {"trzt_agr_r_prop", "bank_corr", "text(35)", Unchecked, 0},
    {"trzt_agr_r_prop", "inn", "text(12)", Unchecked, 0},
    {"trzt_agr_r_prop", "pay_name", "text(120)", Unchecked, 0},
    {"trzt_agr_r_prop", "pay_accoun", "text(35)", Unchecked, 0},
    {"trzt_agr_r_prop", "addition", "text(80)", Unchecked, 0},
    {"trzt_agr_r_prop", "proper_cod", "text(30)", Unchecked, 25},
    {"trzt_agr_c_prop", "tranzit_doc_id", "int", NotNull, 0},
    {"trzt_agr_c_prop", "seller_or_buyer", "text(1)", NotNull, 0},
    {"trzt_agr_c_prop", "currency_c", "text(3)", Unchecked, 0},
    {"trzt_agr_c_prop", "ow_acc_n1", "text(35)", Unchecked, 0},
    {"trzt_agr_c_prop", "ow_acc_n2", "text(35)", Unchecked, 0},
    {"trzt_agr_c_prop", "ow_addr1", "text(35)", Unchecked, 0},
    {"trzt_agr_c_prop", "ow_addr2", "text(35)", Unchecked, 0},
    {"trzt_agr_c_prop", "owner_inn", "text(12)", Unchecked, 0},
    {"trzt_agr_c_prop", "owner_iin", "text(12)", Unchecked, 0},
    {"trzt_agr_c_prop", "ow_acc", "text(35)", Unchecked, 0},
    {"trzt_agr_c_prop", "ow_swift", "text(11)", Unchecked, 0},
    {"trzt_agr_c_prop", "ow_bn_n1", "text(35)", Unchecked, 0},
    {"trzt_agr_c_prop", "ow_bn_n2", "text(35)", Unchecked, 0},
    {"trzt_agr_c_prop", "ow_bn_a1", "text(35)", Unchecked, 0},
    {"trzt_agr_c_prop", "ow_bn_a2", "text(35)", Unchecked, 0},
    {"trzt_agr_c_prop", "ow_b_swift", "text(11)", Unchecked, 0},
    {"trzt_agr_c_prop", "ow_b_bic", "text(9)", Unchecked, 0},
    {"trzt_agr_c_prop", "bank_acc_c", "text(35)", Unchecked, 0},
    {"trzt_agr_c_prop", "md_bn_n1", "text(35)", Unchecked, 0},
    {"trzt_agr_c_prop", "md_bn_n2", "text(35)", Unchecked, 0},
    {"trzt_agr_c_prop", "md_bn_a1", "text(35)", Unchecked, 0},
    {"trzt_agr_c_prop", "md_bn_a2", "text(35)", Unchecked, 0},
    {"trzt_agr_c_prop", "md_b_swift", "text(11)", Unchecked, 0},
    {"trzt_agr_c_prop", "md_b_bic", "text(9)", Unchecked, 0},
    {"trzt_agr_c_prop", "proper_cod", "text(30)", Unchecked, 25},
    {"bank_props", "bank_prop_id", "counter", NotNull, 0},
    {"bank_props", "person_code", "text(12)", Nullable, 25},
    {"bank_props", "proper_cod", "text(30)", NotNull, 0},
    {"bank_props", "prop_curr", "text(1)", NotNull, 0},
    {"bank_props", "bank_name", "text(120)", Unchecked, 0},
    {"bank_props", "bank_city", "text(120)", Unchecked, 0},
    {"bank_props", "bank_bic", "text(9)", Unchecked, 0},
    {"bank_props", "bank_corr", "text(35)", Unchecked, 0},
    {"bank_props", "inn", "text(12)", Unchecked, 0},
    {"bank_props", "pay_name", "text(120)", Unchecked, 0},
    {"bank_props", "pay_accoun", "text(35)", Unchecked, 0},
    {"bank_props", "addition", "text(80)", Unchecked, 0},
    {"bank_props", "currency_c", "text(3)", Unchecked, 0},
    {"bank_props", "ow_acc_n1", "text(35)", Unchecked, 0},
    {"bank_props", "ow_acc_n2", "text(35)", Unchecked, 0},
    {"bank_props", "ow_addr1", "text(35)", Unchecked, 0},
    {"bank_props", "ow_addr2", "text(35)", Unchecked, 0},
    {"bank_props", "owner_inn", "text(12)", Unchecked, 0},
    {"bank_props", "owner_iin", "text(12)", Unchecked, 0},
    {"bank_props", "ow_acc", "text(35)", Unchecked, 0},
    {"bank_props", "ow_swift", "text(11)", Unchecked, 0},
    {"bank_props", "ow_bn_n1", "text(35)", Unchecked, 0},
    {"bank_props", "ow_bn_n2", "text(35)", Unchecked, 0},
    {"bank_props", "ow_bn_a1", "text(35)", Unchecked, 0},
    {"bank_props", "ow_bn_a2", "text(35)", Unchecked, 0},
    {"bank_props", "ow_b_swift", "text(11)", Unchecked, 0},
    {"bank_props", "ow_b_bic", "text(9)", Unchecked, 0},
    {"bank_props", "bank_acc_c", "text(35)", Unchecked, 0},
    {"bank_props", "md_bn_n1", "text(35)", Unchecked, 0},
    {"bank_props", "md_bn_n2", "text(35)", Unchecked, 0},
    {"bank_props", "md_bn_a1", "text(35)", Unchecked, 0},
    {"bank_props", "md_bn_a2", "text(35)", Unchecked, 0},
    {"bank_props", "md_b_swift", "text(11)", Unchecked, 0},
    {"bank_props", "md_b_bic", "text(9)", Unchecked, 0},
    {"bank_props", "trzt_contragent_id", "int", Unchecked, 25},
    {"bank_props", "kpp", "text(9)", Unchecked, 36},
    // bank_props: proper_cod 60: version 42; pay_name 160: 43; the key and person columns: 77
    {"clearing_organizations", "person_code", "text(12)", NotNull, 0},
    {"clearing_organizations", "proper_cod", "text(35)", NotNull, 0},
    {"clearing_organizations", "prop_curr", "text(1)", NotNull, 0},
    {"clearing_organizations", "bank_name", "text(120)", Unchecked, 0},
    {"clearing_organizations", "bank_city", "text(120)", Unchecked, 0},
    {"clearing_organizations", "bank_bic", "text(9)", Unchecked, 0},
    {"clearing_organizations", "bank_corr", "text(35)", Unchecked, 0},
    {"clearing_organizations", "inn", "text(12)", Unchecked, 0},
    {"clearing_organizations", "pay_name", "text(120)", Unchecked, 0},
    {"clearing_organizations", "pay_accoun", "text(35)", Unchecked, 0},
    {"clearing_organizations", "addition", "text(80)", Unchecked, 0},
    {"clearing_organizations", "currency_c", "text(3)", Unchecked, 0},
    {"clearing_organizations", "ow_acc_n1", "text(35)", Unchecked, 0},
    {"clearing_organizations", "ow_acc_n2", "text(35)", Unchecked, 0},
    {"clearing_organizations", "ow_addr1", "text(35)", Unchecked, 0},
    {"clearing_organizations", "ow_addr2", "text(35)", Unchecked, 0},
    {"clearing_organizations", "owner_inn", "text(12)", Unchecked, 0},
    {"clearing_organizations", "owner_iin", "text(12)", Unchecked, 0},
    {"clearing_organizations", "ow_acc", "text(35)", Unchecked, 0},
    {"clearing_organizations", "ow_swift", "text(11)", Unchecked, 0},
    {"clearing_organizations", "ow_bn_n1", "text(35)", Unchecked, 0},
    {"clearing_organizations", "ow_bn_n2", "text(35)", Unchecked, 0},
    {"clearing_organizations", "ow_bn_a1", "text(35)", Unchecked, 0},
    {"clearing_organizations", "ow_bn_a2", "text(35)", Unchecked, 0},
    {"clearing_organizations", "ow_b_swift", "text(11)", Unchecked, 0},
    {"clearing_organizations", "ow_b_bic", "text(9)", Unchecked, 0},
    {"clearing_organizations", "bank_acc_c", "text(35)", Unchecked, 0},
    {"clearing_organizations", "md_bn_n1", "text(35)", Unchecked, 0},
    {"clearing_organizations", "md_bn_n2", "text(35)", Unchecked, 0},
    {"clearing_organizations", "md_bn_a1", "text(35)", Unchecked, 0},
    {"clearing_organizations", "md_bn_a2", "text(35)", Unchecked, 0},
    {"clearing_organizations", "md_b_swift", "text(11)", Unchecked, 0},
    {"clearing_organizations", "md_b_bic", "text(9)", Unchecked, 0},
    {"clearing_organizations", "kpp", "text(9)", Unchecked, 36},
    {"trzt_agr_contragents", "agrement_code", "text(12)", NotNull, 0},
    {"trzt_agr_contragents", "person_code", "text(12)", NotNull, 0},
    {"trzt_agr_contragents", "commentary", "text(128)", Unchecked, 0},
    {"trzt_agr_order_rel", "agrement_code", "text(12)", NotNull, 0},
    {"trzt_agr_order_rel", "order_type_id", "text(8)", NotNull, 0},
    {"trzt_agr_order_rel", "relation_type", "text(12)", Unchecked, 0},
    {"doc_type2status", "doc_type", "text(8)", NotNull, 0},
    {"doc_type2status", "doc_status", "text(12)", NotNull, 0},
    {"dd_rel_types", "relation_type", "text(8)", NotNull, 0},
    {"dd_rel_types", "description", "text(250)", Unchecked, 0},
    {"doc_doc", "doc1_id", "int", NotNull, 0},
    {"doc_doc", "doc2_id", "int", NotNull, 0},
    {"doc_doc", "relation_type", "text(8)", NotNull, 0},
    {"order164", "doc_id", "int", NotNull, 0},
    {"order164", "bic", "text(11)", Unchecked, 0},
    {"order164", "facial_acc", "text(35)", Unchecked, 0},
    {"order164", "period", "text(1)", Unchecked, 0},
    {"order164", "payment_su", "double", Unchecked, 0},
    {"order164", "currency_c", "text(3)", Unchecked, 0},
    {"order164", "ow_acc_n1", "text(35)", Unchecked, 0},
    {"order164", "ow_acc_n2", "text(35)", Unchecked, 0},
    {"order164", "ow_addr1", "text(35)", Unchecked, 0},
    {"order164", "ow_addr2", "text(35)", Unchecked, 0},
    {"order164", "owner_inn", "text(12)", Unchecked, 0},
    {"order164", "owner_iin", "text(12)", Unchecked, 0},
    {"order164", "ow_acc", "text(35)", Unchecked, 0},
    {"order164", "ow_swift", "text(11)", Unchecked, 0},
    {"order164", "ow_bn_n1", "text(35)", Unchecked, 0},
    {"order164", "ow_bn_n2", "text(35)", Unchecked, 0},
    {"order164", "ow_bn_a1", "text(35)", Unchecked, 0},
    {"order164", "ow_bn_a2", "text(35)", Unchecked, 0},
    {"order164", "ow_b_swift", "text(11)", Unchecked, 0},
    {"order164", "ow_b_bic", "text(9)", Unchecked, 0},
    {"order164", "bank_acc_c", "text(35)", Unchecked, 0},
    {"order164", "md_bn_n1", "text(35)", Unchecked, 0},
    {"order164", "md_bn_n2", "text(35)", Unchecked, 0},
    {"order164", "md_bn_a1", "text(35)", Unchecked, 0},
    {"order164", "md_bn_a2", "text(35)", Unchecked, 0},
    {"order164", "md_b_swift", "text(11)", Unchecked, 0},
    {"order164", "md_b_bic", "text(9)", Unchecked, 0},
    {"order164", "deal_num", "text(16)", Unchecked, 36},
    {"order164", "deal_date", "datetime", Unchecked, 36},
    {"order164", "bank_name", "text(120)", Unchecked, 36},
    {"order164", "bank_city", "text(35)", Unchecked, 36},
    {"order164", "bank_bic", "text(9)", Unchecked, 36},
    {"order164", "bank_corr", "text(20)", Unchecked, 36},
    {"order164", "inn", "text(12)", Unchecked, 36},
    {"order164", "pay_name", "text(120)", Unchecked, 36},
    {"order164", "pay_accoun", "text(20)", Unchecked, 36},
    {"order164", "rep_form", "text(1)", Unchecked, 36},
    {"order164", "pay_account", "absent", Unchecked, 36},
    // order164: pay_name 160: version 43
    {"o_oper_mode", "oper_mode", "text(1)", NotNull, 0},
    {"o_oper_mode", "description", "text(50)", Unchecked, 0},
    {"s_counters", "counter_id", "text(30)", NotNull, 0},
    {"s_counters", "counter_date", "datetime", Unchecked, 0},
    {"s_counters", "counter_value", "int", Unchecked, 0},
    {"s_counters", "system", "text(1)", Unchecked, 0},
    {"s_counters", "caption", "text(50)", Unchecked, 0},
    {"s_counters", "suffix", "text(15)", Unchecked, 0},
    {"s_counters", "prefix", "text(15)", Unchecked, 0},
    {"s_counters", "period", "text(1)", Unchecked, 0},
    {"doc_filters", "doc_category", "int", NotNull, 0},
    {"doc_filters", "filter_mnemonic", "text(6)", NotNull, 0},
    {"doc_filters", "filter_field", "text(20)", Unchecked, 0},
    {"transforms", "transform_id", "int", NotNull, 0},
    {"transforms", "description", "text(120)", NotNull, 0},
    {"transforms", "doc_type", "text(8)", NotNull, 0},
    {"transforms", "is_system", "text(1)", Unchecked, 0},
    {"transforms", "file_name", "text(120)", Unchecked, 0},
    {"transforms", "file_body", "bytea", Unchecked, 0},
    {"transforms", "ext", "text(3)", Unchecked, 20},
    {"transforms", "dos", "text(1)", Unchecked, 20},
    {"out_docs", "doc_id", "int", NotNull, 0},
    {"out_docs", "unload_date", "datetime", Unchecked, 0},
    {"out_docs", "file_name", "text(120)", Unchecked, 0},
    {"out_docs", "transform_id", "int", NotNull, 0},
    {"o_price_type", "price_type", "text(4)", NotNull, 0},
    {"o_price_type", "name", "text(90)", Unchecked, 0},
    {"sig_keys", "key_id", "text(255)", NotNull, 0},
    {"sig_keys", "person_code", "text(12)", NotNull, 0},
    {"xml_templates", "xml_template_id", "counter", NotNull, 0},
    {"xml_templates", "xml_template_name", "text(50)", Unchecked, 0},
    {"xml_templates", "xml_template", "memo", Unchecked, 0},
    {"xml_templates", "xml_template_version", "int", Unchecked, 0},
    {"xml_templates", "sql_id", "text(12)", Unchecked, 26},
    // xml_templates: xml_version: version 43; xml_template_name 250: 135.2
    {"licence", "licence_id", "counter", NotNull, 0},
    {"licence", "tranzit_doc_id", "int", NotNull, 0},
    {"licence", "side_no", "text(1)", Unchecked, 0},
    {"licence", "licence_num", "text(12)", Unchecked, 0},
    {"licence", "licence_date", "datetime", Unchecked, 0},
    {"licence", "licence_sort", "text(120)", Unchecked, 0},
    {"licence", "licence_org", "text(120)", Unchecked, 0},
    {"trzt_subscrlist", "tranzit_doc_id", "int", NotNull, 0},
    {"trzt_subscrlist", "file_id", "int", Unchecked, 0},
    {"trzt_subscrlist", "agreed", "text(1)", Unchecked, 0},
    {"trzt_subscrlist", "agreement_name", "text(120)", Unchecked, 0},
    {"trzt_subscrlist", "agreement_num", "text(120)", Unchecked, 0},
    {"trzt_subscrlist", "agreement_date", "datetime", Unchecked, 0},
    {"trzt_subscrlist", "agrement_code", "text(12)", Unchecked, 0},
    {"trzt_subscrlist", "side1_inn", "text(12)", Unchecked, 0},
    {"trzt_subscrlist", "side2_inn", "text(12)", Unchecked, 0},
    {"trzt_subscrlist", "side1_deponent_fullname", "text(255)", Unchecked, 0},
    {"trzt_subscrlist", "side2_deponent_fullname", "text(255)", Unchecked, 0},
    {"trzt_subscrlist", "side1_deponent_code", "text(12)", Unchecked, 0},
    {"trzt_subscrlist", "side1_deponent_name", "text(128)", Unchecked, 0},
    {"trzt_subscrlist", "side1_represent_code", "text(12)", Unchecked, 0},
    {"trzt_subscrlist", "side1_represent_name", "text(128)", Unchecked, 0},
    {"trzt_subscrlist", "side1_base_on", "text(120)", Unchecked, 0},
    {"trzt_subscrlist", "side1_address", "text(255)", Unchecked, 0},
    {"trzt_subscrlist", "side1_location", "text(120)", Unchecked, 0},
    {"trzt_subscrlist", "side2_deponent_code", "text(12)", Unchecked, 0},
    {"trzt_subscrlist", "side2_deponent_name", "text(128)", Unchecked, 0},
    {"trzt_subscrlist", "side2_represent_code", "text(12)", Unchecked, 0},
    {"trzt_subscrlist", "side2_represent_name", "text(128)", Unchecked, 0},
    {"trzt_subscrlist", "side2_base_on", "text(120)", Unchecked, 0},
    {"trzt_subscrlist", "side2_address", "text(255)", Unchecked, 0},
    {"trzt_subscrlist", "side2_location", "text(120)", Unchecked, 0},
    {"trzt_subscrlist", "send_text_with_doc", "text(1)", Unchecked, 0},
    {"trzt_contragents", "trzt_contragent_id", "counter", NotNull, 0},
    {"trzt_contragents", "person_code", "text(12)", Unchecked, 0},
    {"trzt_contragents", "inn", "text(12)", Unchecked, 0},
    {"trzt_contragents", "contragent_type", "text(1)", Unchecked, 0},
    {"trzt_contragents", "short_name", "text(60)", Unchecked, 32},
    {"trzt_contragents", "full_name", "text(255)", Unchecked, 0},
    {"trzt_contragents", "location", "text(120)", Unchecked, 0},
    {"trzt_contragents", "address", "text(255)", Unchecked, 0},
    {"rd_payments", "tranzit_doc_id", "int", NotNull, 0},
    {"rd_payments", "payment_id", "int", NotNull, 0},
    {"rd_payments", "cb_doc_date", "datetime", Unchecked, 0},
    {"rd_payments", "payment_type", "text(1)", Unchecked, 0},
    {"rd_payments", "payment_date", "datetime", Unchecked, 0},
    {"rd_payments", "state_reg_num", "text(18)", Unchecked, 0},
    {"rd_payments", "payment_per_bond", "double", Unchecked, 0},
    {"rd_payments", "coupon_number", "int", Unchecked, 0},
    {"rd_payments", "pnonpayment_amount", "double", Unchecked, 0},
    {"rd_payments", "dealer_name", "text(255)", Unchecked, 0},
    {"rd_payments", "dealer_code", "text(16)", Unchecked, 0},
    {"rd_owners", "tranzit_doc_id", "int", NotNull, 0},
    {"rd_owners", "payment_id", "int", NotNull, 0},
    {"rd_owners", "owner_id", "int", NotNull, 0},
    {"rd_owners", "owner_name", "text(255)", Unchecked, 0},
    {"rd_owners", "owner_code", "text(12)", Unchecked, 0},
    {"rd_owners", "inn", "text(12)", Unchecked, 0},
    {"rd_owners", "depo_account", "text(12)", Unchecked, 0},
    {"rd_owners", "sec_quantity", "int", Unchecked, 0},
    {"rd_owners", "payment_amount", "double", Unchecked, 0},
    {"rd_owners", "remark", "text(1)", Unchecked, 0},
    {"rd_owners", "account_number", "text(12)", Unchecked, 0},
    {"doc_type_categories", "doc_tc_id", "text(3)", NotNull, 0},
    {"doc_type_categories", "order_type_id", "text(8)", NotNull, 0},
    {"docs_info", "doc_info_id", "counter", NotNull, 0},
    {"docs_info", "doc_id", "int", Unchecked, 0},
    {"docs_info", "info_type", "text(12)", Unchecked, 0},
    {"docs_info", "info_date", "datetime", Unchecked, 0},
    {"docs_info", "info_text", "text(255)", Unchecked, 0},
    // docs_info: last_info: version 79
    {"issuers", "issuer_id", "counter", NotNull, 0},
    {"issuers", "person_code", "text(12)", Unchecked, 0},
    {"issuers", "short_name", "text(60)", Unchecked, 0},
    {"issuers", "name", "text(255)", Unchecked, 0},
    {"issuers", "location", "text(120)", Unchecked, 0},
    {"issuers", "state_reg_info", "text(255)", Unchecked, 0},
    {"issuers", "fcsm_code", "text(30)", Unchecked, 41},
    {"certificates", "key_id", "text(12)", NotNull, 0},
    {"certificates", "subj", "text(255)", Unchecked, 0},
    {"certificates", "effective_date", "datetime", Unchecked, 0},
    {"certificates", "file", "bytea", Unchecked, 0},
    // certificates: re-created with person_code in the key: version 69
    {"security_type_07", "issue_type", "text(3)", Unchecked, 0},
    {"security_type_07", "issue_name", "text(64)", Unchecked, 0},
    {"security_type_07", "in_use", "text(1)", Unchecked, 41},
    {"help_files", "help_id", "text(10)", NotNull, 0},
    {"help_files", "help_file", "bytea", Unchecked, 0},
    {"settlements_centres", "settlement_centre_id", "counter", NotNull, 0},
    {"settlements_centres", "bank_name", "text(120)", Unchecked, 0},
    {"settlements_centres", "bank_city", "text(120)", Unchecked, 0},
    {"settlements_centres", "bank_bic", "text(9)", Unchecked, 0},
    {"settlements_centres", "bank_corr", "text(35)", Unchecked, 0},
    {"range_bank_cur", "rn_bnk_cur_id", "counter", NotNull, 0},
    {"range_bank_cur", "currency_code", "text(3)", Unchecked, 0},
    {"range_bank_cur", "destination", "text(4)", Unchecked, 0},
    {"range_bank_kinds", "rn_bnk_kind_id", "counter", NotNull, 0},
    {"range_bank_kinds", "security_kind", "text(3)", Unchecked, 0},
    {"range_bank_kinds", "destination", "text(4)", Unchecked, 0},
    {"range_bank_kinds", "in_use", "text(1)", Unchecked, 41},
    {"range_bank_kinds", "issuer_for_kind", "text(1)", Unchecked, 41},
    {"range_bank_kinds", "iss_for_kind", "text(1)", Unchecked, 41},
    {"s_update_dtl", "update_dtl_id", "counter", NotNull, 0},
    {"s_update_dtl", "update_id", "int", Unchecked, 0},
    {"s_update_dtl", "dict_name", "text(255)", Unchecked, 0},
    {"s_update_dtl", "dict_date", "datetime", Unchecked, 0},
    {"xml_schemas", "xml_schema_id", "int", NotNull, 0},
    {"xml_schemas", "description", "text(32)", Unchecked, 0},
    {"xml_schemas", "xml_schema", "bytea", Unchecked, 0},
    // xml_schemas: schema_type, version: version 43; isactive: 90
    {"person_reg_docs", "person_reg_doc_id", "int", NotNull, 0},
    {"person_reg_docs", "person_id", "int", Unchecked, 0},
    {"person_reg_docs", "person_type", "text(4)", Unchecked, 0},
    {"person_reg_docs", "doc_type", "text(4)", Unchecked, 0},
    {"person_reg_docs", "doc_num", "text(35)", Unchecked, 0},
    {"person_reg_docs", "doc_ser", "text(35)", Unchecked, 0},
    {"person_reg_docs", "doc_date", "datetime", Unchecked, 0},
    {"person_reg_docs", "org", "text(255)", Unchecked, 0},
    {"person_reg_docs", "doc_place", "char(128)", Unchecked, 0},
    {"person_reg_docs", "doc_type_name", "text(60)", Unchecked, 0},
    {"pg_based_info", "based_info_id", "int", NotNull, 0},
    {"pg_based_info", "tranzit_doc_id", "int", Unchecked, 0},
    {"pg_based_info", "contract_code", "text(4)", Unchecked, 0},
    {"pg_based_info", "narrative", "text(254)", Unchecked, 0},
    {"pg_based_info", "doc_num", "text(18)", Unchecked, 0},
    {"pg_based_info", "doc_date", "datetime", Unchecked, 0},
    {"tranzit_doc_checkings", "tranzit_checking_id", "counter", NotNull, 0},
    {"tranzit_doc_checkings", "tranzit_doc_id", "int", NotNull, 0},
    {"tranzit_doc_checkings", "checking_type", "text(3)", NotNull, 0},
    {"tranzit_doc_checkings", "severity", "text(3)", NotNull, 0},
    {"tranzit_doc_checkings", "description", "memo", Unchecked, 0},
    {"pg_insttodeliver", "tranzit_doc_id", "int", NotNull, 0},
    {"pg_insttodeliver", "issuer_name", "text(255)", Unchecked, 0},
    {"pg_insttodeliver", "issuer_code", "text(30)", Unchecked, 0},
    {"pg_insttodeliver", "issue_code", "text(12)", Unchecked, 0},
    {"pg_insttodeliver", "security_type", "text(4)", Unchecked, 0},
    {"pg_insttodeliver", "nominal_value", "double", Unchecked, 0},
    {"pg_insttodeliver", "nom_currency_code", "text(3)", Unchecked, 0},
    {"pg_insttodeliver", "state_reg_num", "text(20)", Unchecked, 0},
    {"pg_insttodeliver", "state_reg_date", "datetime", Unchecked, 0},
    {"pg_insttodeliver", "quantity", "int", Unchecked, 0},
    {"pg_insttodeliver", "deal_currency_code", "text(3)", Unchecked, 0},
    {"pg_insttodeliver", "deal_amount", "double", Unchecked, 0},
    {"pg_insttodeliver", "based_type", "text(2)", Unchecked, 0},
    {"pg_insttodeliver", "based_type_str", "text(254)", Unchecked, 0},
    {"pg_insttodeliver", "based_num", "text(16)", Unchecked, 0},
    {"pg_insttodeliver", "based_date", "datetime", Unchecked, 0},
    {"pg_insttodeliver", "issue_category", "text(4)", Unchecked, 0},
    {"pg_insttodeliver", "add_info", "text(255)", Unchecked, 0},
    {"pg_insttodeliver", "isin_code", "text(12)", Unchecked, 0},
    {"pg_insttodeliver", "block_indicator", "text(3)", Unchecked, 0},
    {"pg_insttodeliver", "quantity_bcd", "text(34)", Unchecked, 0},
    {"pg_person_dtl_info", "tranzit_doc_id", "int", Unchecked, 0},
    {"pg_person_dtl_info", "person_type", "text(1)", Unchecked, 0},
    {"pg_person_dtl_info", "person_code", "text(12)", Unchecked, 0},
    {"pg_person_dtl_info", "account_number", "text(35)", Unchecked, 0},
    {"pg_person_dtl_info", "owner_type", "text(5)", Unchecked, 0},
    {"pg_person_dtl_info", "person_name", "text(255)", Unchecked, 0},
    {"pg_person_dtl_info", "depo_account", "text(17)", Unchecked, 0},
    {"pg_person_dtl_info", "firm_or_person", "text(6)", Unchecked, 0},
    {"pg_person_dtl_info", "reg_org", "text(120)", Unchecked, 0},
    {"pg_person_dtl_info", "reg_num", "text(20)", Unchecked, 0},
    {"pg_person_dtl_info", "date_of_incorporation", "datetime", Unchecked, 0},
    {"pg_person_dtl_info", "date_of_registration", "datetime", Unchecked, 0},
    {"pg_person_dtl_info", "reg_doc_type", "text(120)", Unchecked, 0},
    {"pg_person_dtl_info", "doc_type", "text(2)", Unchecked, 0},
    {"pg_person_dtl_info", "doc_part", "text(35)", Unchecked, 0},
    {"pg_person_dtl_info", "doc_num", "text(15)", Unchecked, 0},
    {"pg_person_dtl_info", "who_r_out", "text(160)", Unchecked, 0},
    {"pg_person_dtl_info", "rat_o_date", "datetime", Unchecked, 0},
    {"pg_person_dtl_info", "account_type", "text(2)", Unchecked, 0},
    {"pg_person_dtl_info", "person_dtl_id", "int", NotNull, 0},
    {"pg_person_dtl_info", "country", "text(2)", Unchecked, 0},
    {"pg_person_dtl_info", "address", "text(255)", Unchecked, 0},
    {"pg_person_dtl_info", "postal_index", "text(16)", Unchecked, 0},
    {"pg_person_dtl_info", "ogrn", "text(13)", Unchecked, 0},
    {"pg_person_dtl_info", "doc_type_str", "absent", Unchecked, 0},
    {"pg_person_dtl_info", "reg_doc_part", "absent", Unchecked, 0},
    {"pg_client_info", "tranzit_doc_id", "int", NotNull, 0},
    {"pg_client_info", "client_type", "text(1)", NotNull, 0},
    {"pg_client_info", "client_id", "int", NotNull, 0},
    {"pg_client_info", "agreement_num", "text(15)", Unchecked, 0},
    {"pg_client_info", "account", "text(35)", Unchecked, 0},
    {"pg_client_info", "client_code", "text(12)", Unchecked, 0},
    {"pg_client_info", "client_name", "text(255)", Unchecked, 0},
    {"pg_reqforstatement", "tranzit_doc_id", "int", NotNull, 0},
    {"pg_reqforstatement", "rep_form", "text(4)", Unchecked, 0},
    {"pg_reqforstatement", "issuer_name", "text(255)", Unchecked, 0},
    {"pg_reqforstatement", "issuer_code", "text(30)", Unchecked, 0},
    {"pg_reqforstatement", "balance_date", "datetime", Unchecked, 0},
    {"pg_reqforstatement", "start_date", "datetime", Unchecked, 0},
    {"pg_reqforstatement", "end_date", "datetime", Unchecked, 0},
    {"pg_reqforstatement", "security_type", "text(4)", Unchecked, 0},
    {"pg_reqforstatement", "nominal_value", "double", Unchecked, 0},
    {"pg_reqforstatement", "nom_currency_code", "text(3)", Unchecked, 0},
    {"pg_reqforstatement", "state_reg_num", "text(20)", Unchecked, 0},
    {"pg_reqforstatement", "state_reg_date", "datetime", Unchecked, 0},
    {"pg_reqforstatement", "issue_code", "text(12)", Unchecked, 0},
    {"pg_reqforstatement", "counterparty", "text(255)", Unchecked, 0},
    {"pg_reqforstatement", "based_on", "text(16)", Unchecked, 0},
    {"pg_reqforstatement", "accept_date", "datetime", Unchecked, 0},
    {"pg_reqforstatement", "quantity", "int", Unchecked, 0},
    {"pg_reqforstatement", "instr_to_deliver_id", "text(15)", Unchecked, 0},
    {"pg_reqforstatement", "counterparty_code", "text(12)", Unchecked, 0},
    {"pg_reqforstatement", "issue_category", "text(4)", Unchecked, 0},
    {"pg_reqforstatement", "add_info", "text(255)", Unchecked, 0},
    {"pg_reqforstatement", "isin_code", "text(12)", Unchecked, 0},
    {"pg_reqforstatement", "in_doc_num", "text(15)", Unchecked, 0},
    {"pg_reqforstatement", "in_reg_date", "datetime", Unchecked, 0},
    {"pg_reqforstatement", "transaction_type", "text(4)", Unchecked, 0},
    {"pg_reqforstatement", "deal_currency_code", "text(3)", Unchecked, 0},
    {"pg_reqforstatement", "deal_amount", "double", Unchecked, 0},
    {"pg_reqforstatement", "block_type", "text(4)", Unchecked, 0},
    {"pg_reqforstatement", "block_indicator", "text(3)", Unchecked, 0},
    {"pg_reqforstatement", "quantity_bcd", "text(34)", Unchecked, 0},
    {"contragentaccounts", "person_code", "text(12)", Unchecked, 0},
    {"contragentaccounts", "security_c", "text(12)", Unchecked, 0},
    {"contragentaccounts", "account_code", "text(35)", Unchecked, 0},
    {"contragentaccounts", "account_type", "text(5)", Unchecked, 0},
    {"contragentaccounts", "contragent_id", "int", Unchecked, 0},
    {"contragentaccounts", "contragent_acc_id", "int", NotNull, 0},
    // contragentaccounts: state_regi, comment: version 46
    {"o_rep_forms", "rep_form", "text(4)", NotNull, 0},
    {"o_rep_forms", "order_type", "text(8)", NotNull, 0},
    {"o_rep_forms", "description", "text(90)", Unchecked, 0},
    {"o_rep_forms", "version", "int", Unchecked, 0},
    // o_rep_forms: description 100: version 46; order_desc_id: 77
    {"pg_imports", "doc_id", "int", NotNull, 0},
    {"pg_imports", "folder_name", "text(255)", Unchecked, 0},
    {"pg_exports", "doc_id", "int", NotNull, 0},
    {"pg_exports", "file_id", "int", Unchecked, 0},
    {"pg_exports", "mes_type", "text(12)", NotNull, 0},
    {"pg_exports", "status", "text(1)", NotNull, 0},
    {"tranzit_contragents", "person_code", "text(12)", NotNull, 0},
    {"tranzit_contragents", "certificates", "memo", Unchecked, 0},
    {"tranzit_contragents", "accounts", "memo", Unchecked, 0},
    {"tranzit_contragents", "name", "text(254)", Unchecked, 0},
    {"tranzit_contragents", "check_type_name", "text(1)", Unchecked, 0},
    {"tranzit_contragents", "ogrn", "text(13)", Unchecked, 0},
    {"tranzit_contragents", "person_type", "text(4)", Unchecked, 0},
    {"tranzit_contragents", "check_type_doc", "text(1)", Unchecked, 0},
    {"tranzit_contragents", "tranzit_contragent_id", "int", Unchecked, 0},
    {"tranzit_contragents", "owner_type", "text(8)", Unchecked, 0},
    {"tranzit_contragents", "encrypted_type", "text(3)", Unchecked, 0},
    {"tranzit_contragents", "inn", "absent", Unchecked, 0},
    // tranzit_contragents: accounts dropped: version 42; exclude_group_send: 46
    {"tc_rel_prd", "tranzit_contragents_id", "int", NotNull, 0},
    {"tc_rel_prd", "person_doc_id", "int", NotNull, 0},
    {"tranzit_check_reqv", "check_reqv_id", "counter", NotNull, 0},
    {"tranzit_check_reqv", "root_name", "text(140)", Unchecked, 0},
    {"tranzit_check_reqv", "reqv_path", "text(254)", Unchecked, 0},
};

// Tells whether the library carries the step of a version, by asking for it under a built name: 17
// becomes "UpdateVersion17". Both tests use it to choose between checking a row and skipping it,
// so they agree on which steps count as present.
bool hasStep(int version)
{
    // Kept for the life of the process and shared by both tests, since hundreds of rows ask about
    // the same few versions. An answer is not refreshed once stored, which relies on the library
    // staying the same during the run. The map has no lock, so calls must come from one thread.
    static QMap<int, bool> known;
    // The test is on contains() and not on the value, because value() gives false for an unknown
    // version as well. Without it, a stored "no" could not be told from a question not yet asked.
    if (!known.contains(version))
        known.insert(version, LibraryHasStep(QStringLiteral("UpdateVersion%1").arg(version)));
    return known.value(version);
}

// What the database says about one column, filled by facts() and read by typeMatches() and the
// failure messages. The defaults describe a column that was not found, so facts() can return an
// untouched object in that case. The other fields mean something only when exists is true.
struct ColumnFacts
{
    // Set once a catalogue row has been read. Readers test it first, because the default of
    // nullable looks just like a real answer.
    bool exists = false;
    // The name from information_schema, which is PostgreSQL's long form, such as "character
    // varying" or "timestamp without time zone". For a type that comes from an extension it is
    // only "USER-DEFINED".
    QString dataType;
    // The underlying type name, for example "varchar" or "int4". It is needed for citext, which
    // data_type does not name.
    QString udtName;
    // The declared maximum number of characters. Zero stands for no limit as well as for types
    // that have no character length, such as integers and bytea.
    int length = 0;
    bool nullable = true;
    // True when the database supplies the number itself, through an identity column or through a
    // default that calls nextval. It does not cover columns computed from an expression.
    bool generated = false;

    // Puts the facts into words for the failure messages; no check depends on the result. A
    // varchar of 12 that takes nulls reads "character varying(12) null", and an identity key reads
    // "integer generated not null".
    QString text() const
    {
        // Has to come before the rest: the defaults of a missing column would otherwise be printed
        // as an empty type followed by " null".
        if (!exists)
            return QStringLiteral("absent");
        // citext is shown by its own name, since the "USER-DEFINED" in data_type would not tell
        // the reader which type was found. Other types keep the long name, the same one that
        // typeMatches() compares.
        QString t = udtName == QLatin1String("citext") ? udtName : dataType;
        // The length is left out at zero, so an unlimited varchar reads "character varying" and
        // not "character varying(0)".
        if (length > 0)
            t += QStringLiteral("(%1)").arg(length);
        if (generated)
            t += QStringLiteral(" generated");
        // The parentheses are needed because + binds more tightly than ?:. Without them the text
        // joined with the flag would become the condition instead of the flag alone.
        return t + (nullable ? QStringLiteral(" null") : QStringLiteral(" not null"));
    }
};

// Decides whether a found column fits the type word of a kColumns row. "absent" is settled first,
// then a missing column, then the fixed words, and last the two forms with a length. The words
// name kinds, not exact types, so several PostgreSQL types can fit one word. Nullability is not
// judged here; the column test compares it separately.
bool typeMatches(const ColumnFacts& c, const QString& type)
{
    // This stands ahead of the exists check because it is the one expectation that a missing
    // column fulfils. It holds as well when the whole table is missing, a case that the table test
    // reports.
    if (type == QLatin1String("absent"))
        return !c.exists;
    // From here on the fields hold catalogue values. A missing column fits none of the remaining
    // words.
    if (!c.exists)
        return false;
    // The three integer widths count as one kind, so a column that changes from integer to bigint
    // still passes. A numeric column does not, even if it is declared without decimals.
    const bool integer = c.dataType == QLatin1String("integer") || c.dataType == QLatin1String("bigint") ||
                         c.dataType == QLatin1String("smallint");
    // The generated flag is not looked at, so an integer that the database fills also passes as
    // "int". A row that depends on the automatic value has to say "counter".
    if (type == QLatin1String("int"))
        return integer;
    // Both halves are required. A plain integer key without a default fails here, although its
    // type is right, because inserts that leave the column out would get no number.
    if (type == QLatin1String("counter"))
        return integer && c.generated;
    // Either unlimited type will do. A varchar without a length does not pass, because its
    // data_type is "character varying" and not "text".
    if (type == QLatin1String("memo"))
        return c.dataType == QLatin1String("text") || c.udtName == QLatin1String("citext");
    // This is the catalogue's name for an eight-byte float. "real" and "numeric" are different
    // names and fail.
    if (type == QLatin1String("double"))
        return c.dataType == QLatin1String("double precision");
    // The prefix accepts both "timestamp without time zone" and "timestamp with time zone". A
    // plain "date" column fails, since it would lose the time of day.
    if (type == QLatin1String("datetime"))
        return c.dataType.startsWith(QLatin1String("timestamp"));
    if (type == QLatin1String("bytea"))
        return c.dataType == QLatin1String("bytea");
    // Static, so the pattern is built once and not for each column. The anchors make the whole
    // word match: "text(12)" gives "text" and "12", while "text(12) null" or "text()" gives no
    // match.
    static const QRegularExpression sized(QStringLiteral("^(text|char)\\((\\d+)\\)$"));
    const QRegularExpressionMatch m = sized.match(type);
    // A type word that is none of the known forms ends here as a mismatch. A typing error in
    // kColumns therefore shows up as a failed row instead of passing silently.
    if (!m.hasMatch())
        return false;
    // The pattern has already ensured digits, so "text(254)" yields 254 here. Lengths must be
    // equal: a longer column than expected fails just as a shorter one does.
    const int length = m.captured(2).toInt();
    // "character" is the blank-padded type of fixed length. person_reg_docs.doc_place is listed as
    // char(128), so a varchar of 128 would be refused there; citext is not accepted in its place
    // either.
    if (m.captured(1) == QLatin1String("char"))
        return c.dataType == QLatin1String("character") && c.length == length;
    // citext passes for any number, because that type has no length to compare: a citext column
    // satisfies "text(12)" and "text(255)" alike. For varchar the length has to agree, so
    // "character varying" with 30 fails "text(35)".
    return (c.dataType == QLatin1String("character varying") && c.length == length) || c.udtName == QLatin1String("citext");
}

// The fixture of both tests. It gives StepChainTest the version to stop at and adds three readers
// of the PostgreSQL catalogue: facts() for one column, tableExists() for a table, and uniqueKeys()
// for its indexes. The readers only run selects and keep nothing between calls, so the tests and
// their rows do not depend on each other's order.
class SchemaShapeTest : public StepChainTest
{
protected:
    // This number and the two tables above belong together. Raising it alone would bring in later
    // changes that the rows do not expect: bank_props.proper_cod is listed as text(30), and by the
    // note under that table it becomes 60 at version 42.
    int chainVersion() const override { return 41; }

    // Reads one column from information_schema, looking only in the current schema, so a table of
    // the same name elsewhere cannot answer. No row and a failed query give the same result, the
    // default ColumnFacts with exists false. The caller thus sees a missing column in both cases
    // and gets no database error text.
    ColumnFacts facts(const QString& table, const QString& column) const
    {
        QSqlQuery q(db());
        // The first coalesce turns the null length of non-character types into 0. The second turns
        // a missing default into an empty string, so that "like" gives false and not null. An
        // identity column has no nextval default and a serial one is not an identity, hence the
        // "or" that lets both count as filled by the database.
        q.prepare(QStringLiteral("select data_type, udt_name, coalesce(character_maximum_length, 0), is_nullable = 'YES',"
                                 " is_identity = 'YES' or coalesce(column_default, '') like 'nextval(%' "
                                 "from information_schema.columns where table_schema = current_schema() "
                                 "and table_name = ? and column_name = ?"));
        // The placeholders are filled by position: the first value goes to table_name and the
        // second to column_name. Swapping the two calls would raise no error; the query would just
        // find nothing.
        q.addBindValue(table);
        q.addBindValue(column);
        ColumnFacts f;
        // next() also has to run because a fresh result stands before its first row and has no
        // values to read yet. One step is enough, as a column name occurs once in a table.
        if (!q.exec() || !q.next())
            return f;
        // Set only after a row has been reached, so every earlier return leaves the object marked
        // as missing.
        f.exists = true;
        // The indexes 0 to 4 follow the order of the select list. A field added to the query
        // belongs at its end, or these numbers have to move with it.
        f.dataType = q.value(0).toString();
        f.udtName = q.value(1).toString();
        f.length = q.value(2).toInt();
        f.nullable = q.value(3).toBool();
        f.generated = q.value(4).toBool();
        return f;
    }

    // to_regclass gives null for an unknown name where a cast to regclass would raise an error, so
    // "is not null" is a plain yes or no. It searches the schemas on the search path, which can be
    // wider than the single schema facts() looks in. The name is put into the text with arg(), so
    // it has to be a simple identifier like those in kTables.
    bool tableExists(const QString& table) const
    {
        return Scalar(QStringLiteral("select to_regclass('%1') is not null").arg(table)).toBool();
    }

    // The columns of every unique index of the table, "pk:" before the primary key's.
    QStringList uniqueKeys(const QString& table) const
    {
        // Returns one string per unique index, such as "pk:file_id,sign_no". array_position sorts
        // the columns by their place in the index; otherwise they could come in any order and
        // would not compare with the key strings. indkey is cast to int2[] because array_position
        // expects an array. A missing table makes to_regclass null, which matches no index and
        // leaves the list empty. "order by 1" keeps the text of failure messages stable.
        return columnDirect(db(), QStringLiteral(
                                      "select case when i.indisprimary then 'pk:' else 'unique:' end ||"
                                      " (select string_agg(a.attname, ',' order by array_position(i.indkey::int2[], a.attnum))"
                                      "  from pg_attribute a where a.attrelid = i.indrelid and a.attnum = any(i.indkey)) "
                                      "from pg_index i where i.indrelid = to_regclass('%1') and i.indisunique order by 1")
                                      .arg(table));
    }
};

// Goes through kTables and takes each row to one of four ends: skipped because its step is not
// there, checked as dropped, reported as missing, or compared by key. The checks are the kind that
// do not stop the test, so one run reports every table that differs and not just the first.
TEST_F(SchemaShapeTest, TablesOfTheStepsHaveTheirKeys)
{
    // Collects names for the closing message only. A skipped table is neither a failure nor a
    // pass, and the output is where this can be seen.
    QStringList skipped;
    for (const TableShape& t : kTables) {
        const QString table = QString::fromLatin1(t.table);
        // Comes before any look at the database. Without the step the table cannot be expected to
        // exist, and a check would report a failure for work that has not been built.
        if (!hasStep(t.createdBy)) {
            skipped << table;
            continue;
        }
        const QString key = QString::fromLatin1(t.key);
        // Handled ahead of the existence check below, because here the meaning is reversed:
        // finding the table is the failure. The continue also keeps "dropped" from being taken as
        // the name of a key column further down.
        if (key == QLatin1String("dropped")) {
            EXPECT_FALSE(tableExists(table)) << t.table << " is gone by version " << t.createdBy;
            continue;
        }
        // The continue matters as much as the failure. With no table uniqueKeys() returns an empty
        // list, so a row with "-" would seem to meet its expectation, and a row with a key would
        // be reported a second time.
        if (!tableExists(table)) {
            ADD_FAILURE() << t.table << " is missing (created by version " << t.createdBy << ")";
            continue;
        }
        // Read once and used for all three kinds of key, and again in the messages, so a failure
        // shows the same indexes that were judged.
        const QStringList keys = uniqueKeys(table);
        // Holds at most one entry, as PostgreSQL allows one primary key per table. The entries for
        // other unique indexes begin with "unique:" and are dropped by the filter.
        const QStringList primary = keys.filter(QRegularExpression(QStringLiteral("^pk:")));
        // "-" only forbids a primary key; other unique indexes are tolerated. For "unique:doc_id",
        // mid(7) cuts off the seven characters of "unique:" and leaves "doc_id", and a primary key
        // on that column is accepted too, since it is just as unique. In the last case value(0)
        // gives an empty string when there is no primary key, so the comparison fails normally
        // instead of reading past the end of the list.
        if (key == QLatin1String("-"))
            EXPECT_TRUE(primary.isEmpty()) << t.table << " has no primary key; found " << keys.join(QLatin1Char(' ')).toStdString();
        else if (key.startsWith(QLatin1String("unique:")))
            EXPECT_TRUE(keys.contains(key) || keys.contains(QStringLiteral("pk:") + key.mid(7)))
                << t.table << " needs a unique index on " << key.mid(7).toStdString() << "; found "
                << keys.join(QLatin1Char(' ')).toStdString();
        else
            EXPECT_EQ(primary.value(0), QStringLiteral("pk:") + key) << t.table;
    }
    // Printed only when something was left out. With every step present the test writes nothing of
    // its own.
    if (!skipped.isEmpty())
        std::cout << "tables of steps not built yet: " << skipped.join(QLatin1Char(' ')).toStdString() << std::endl;
}

// Goes through kColumns, skips the rows whose steps are not there, and compares the type and then,
// where asked, the nullability. Each row makes its own query through facts(). Failures do not stop
// the loop, so all differing columns appear in one run. Columns that exist in the database but
// have no row here are not noticed.
TEST_F(SchemaShapeTest, ColumnsOfTheStepsHaveTheirTypes)
{
    // Column rows do not repeat the step of their table, so it is looked up here by name. If a
    // table were listed twice in kTables, the later row would win, because insert() replaces the
    // earlier value.
    QMap<QString, int> createdBy;
    for (const TableShape& t : kTables)
        createdBy.insert(QString::fromLatin1(t.table), t.createdBy);
    // Only a number is kept here, unlike the table test, which lists names: a single table left
    // out can account for dozens of columns.
    int skipped = 0;
    for (const ColumnShape& c : kColumns) {
        const QString table = QString::fromLatin1(c.table);
        // Both steps must be present. imp_files_signs.key_id needs 17 for the table and 23 for its
        // final length, so a library with only 17 skips it, while imp_files_signs.file_id with
        // step 0 is still checked. The "c.step > 0" part keeps 0 from being looked up as a
        // version.
        if (!hasStep(createdBy.value(table)) || (c.step > 0 && !hasStep(c.step))) {
            ++skipped;
            continue;
        }
        // Read once per row and used for both checks and their messages, so the text shown is the
        // state that was judged.
        const ColumnFacts f = facts(table, QString::fromLatin1(c.column));
        const QString type = QString::fromLatin1(c.type);
        // The message sets the catalogue's wording beside the type word of the row, for example
        // "order91.base_on is character varying(100) null, expected text(254)". A missing column
        // reads "is absent".
        EXPECT_TRUE(typeMatches(f, type)) << c.table << "." << c.column << " is " << f.text().toStdString() << ", expected "
                                          << c.type;
        // The exists test keeps a missing column from being reported twice; the type check has
        // dealt with it, and the default nullable value is no fact about the database.
        // "c.nullability == Nullable" turns the expectation into a bool: for
        // bank_props.person_code it is true, so the column must take nulls, and for a NotNull row
        // it is false.
        if (f.exists && c.nullability != Unchecked)
            EXPECT_EQ(f.nullable, c.nullability == Nullable)
                << c.table << "." << c.column << " is " << f.text().toStdString() << ", expected "
                << (c.nullability == Nullable ? "null" : "not null");
    }
    // As in the table test, leaving rows out does not fail the run. The count is the sign of how
    // much of kColumns was not compared.
    if (skipped > 0)
        std::cout << "columns of steps not built yet: " << skipped << std::endl;
}

} // namespace
