/*
 * Holds fixed SQL texts that copy a document's body rows to another document, and finds one by its
 * statement name. Nothing is executed here: the caller gets the text with its placeholders still
 * in it and has to fill them in the order they appear. Several names may share one text, so
 * changing a text changes the statement for all the names that point to it. In each text the
 * insert list and the select list must name the same columns in the same order, because SQL pairs
 * them by position.
 */
#include "updatelib/steps/BodyCopyTexts.h"

namespace {

// Each copies every column of its body table but doc_id, as the tables are at
// the current version. The first statement of a format names the tables
// ("%s" target, "%d" new document, "%s" source, "%d" source document); a later
// one, on a table of a fixed name, only the two documents.
const char kOrder10Copy[] =
         "insert into %s (doc_id, dep_acc_c, sec_c, deponent_c, loro_depos, loro_acc_c, loro_sec_c, "
         "loro_depon, cor_acc_c, cor_sec_c, corr_code, ben_acc_c, ben_sec_c, ben_code, base_on, "
         "based_numb, based_date, pack_num, order_num_pack, order_count_pack, deal_reference, date_deal, "
         "auto_borr, sell_name, sell_bic, sell_acc, decu_name, decu_bic, decu_acc, buyr_name, buyr_bic, "
         "buyr_acc, recu_name, recu_bic, recu_acc, add_info, promise_ch, section_id, corr_sec_id, "
         "pool_reference, pool_type, pool_order_num, pool_order_count, priority) select %d as doc_id, "
         "dep_acc_c, sec_c, deponent_c, loro_depos, loro_acc_c, loro_sec_c, loro_depon, cor_acc_c, "
         "cor_sec_c, corr_code, ben_acc_c, ben_sec_c, ben_code, base_on, based_numb, based_date, "
         "pack_num, order_num_pack, order_count_pack, deal_reference, date_deal, auto_borr, sell_name, "
         "sell_bic, sell_acc, decu_name, decu_bic, decu_acc, buyr_name, buyr_bic, buyr_acc, recu_name, "
         "recu_bic, recu_acc, add_info, promise_ch, section_id, corr_sec_id, pool_reference, pool_type, "
         "pool_order_num, pool_order_count, priority from %s where doc_id = %d";

// Filled with t_new, 200, t_old and 100, this reads "insert into t_new ... select 200 as doc_id
// ... from t_old where doc_id = 100". Each source row of document 100 gives one row for 200, and a
// document without a body row copies nothing and raises no error.
const char kOrder170Copy[] =
         "insert into %s (doc_id, deal_num, con_code, deal_date, sen_acc, rec_acc, pay_sum, pay_curr, "
         "dep_acc_c, cor_acc_c, sec_c, cor_sec_c, base_on, cr_date_in, cr_date_ou, add_percen, "
         "curr_credi, sum_credit, rate_credi, state_deal, deponent1, deponent2, rep_form, sen_bic, "
         "rec_bic, add_info, block_securities, pack_num, order_num_pack, order_count_pack, "
         "union_direction, auto_borr, section_id, corr_sec_id) select %d as doc_id, deal_num, con_code, "
         "deal_date, sen_acc, rec_acc, pay_sum, pay_curr, dep_acc_c, cor_acc_c, sec_c, cor_sec_c, "
         "base_on, cr_date_in, cr_date_ou, add_percen, curr_credi, sum_credit, rate_credi, state_deal, "
         "deponent1, deponent2, rep_form, sen_bic, rec_bic, add_info, block_securities, pack_num, "
         "order_num_pack, order_count_pack, union_direction, auto_borr, section_id, corr_sec_id from %s "
         "where doc_id = %d";

// A column added to this body has to go into both halves at the same position. Left out of both,
// it would silently take its default in the copy; added to just one, the statement fails because
// the counts differ.
const char kOrder35Copy[] =
         "insert into %s (doc_id, reestr_cod, oper_num, oper_date, dep_acc_c, deponent_c, sec_c, "
         "client_cod, sender_cod, full_name, oper_mark, sr_acc_c, doc_type, doc_num, doc_date, doc2_num, "
         "doc2_date, doc3_num, doc3_date, base_on, security_c, security_q, sec_price, curr_code, "
         "reestr_bic, oper_mode, need_cvit, add_info, reciv_payment, person_bic, pr_client_code, "
         "pr_client_name, pr_client_bic, pr_client_acc, deponent_bic, security_isin, client_name, "
         "client_bic, client_acc, deal_reference, date_deal, pr_jur_or_ind, sr_acc_type, "
         "code_base_transactions, narrative, promise_ch, name_base_transactions, section_id, "
         "pack_reference, prior_ind) select %d as doc_id, reestr_cod, oper_num, oper_date, dep_acc_c, "
         "deponent_c, sec_c, client_cod, sender_cod, full_name, oper_mark, sr_acc_c, doc_type, doc_num, "
         "doc_date, doc2_num, doc2_date, doc3_num, doc3_date, base_on, security_c, security_q, sec_price, "
         "curr_code, reestr_bic, oper_mode, need_cvit, add_info, reciv_payment, person_bic, "
         "pr_client_code, pr_client_name, pr_client_bic, pr_client_acc, deponent_bic, security_isin, "
         "client_name, client_bic, client_acc, deal_reference, date_deal, pr_jur_or_ind, sr_acc_type, "
         "code_base_transactions, narrative, promise_ch, name_base_transactions, section_id, "
         "pack_reference, prior_ind from %s where doc_id = %d";

// Much of this list also stands in the text above, but in another order and with other columns
// among them, so a list cannot be carried over from one to the other.
const char kOrder36Copy[] =
         "insert into %s (doc_id, dep_acc_c, deponent_c, sec_c, client_cod, reestr_cod, full_name, "
         "is_account, acc_type, recv_acc_c, recv_name, recv_num, recv_part, recv_date, recv_organ, "
         "promise_ch, doc_type, doc_num, doc_date, doc2_num, doc2_date, doc3_num, doc3_date, fax, email, "
         "base_on, security_c, security_q, sec_price, curr_code, oper_date, reestr_bic, oper_mode, "
         "need_cvit, add_info, pr_jur_or_ind, receiver_code, person_bic, pr_client_code, pr_client_name, "
         "pr_client_bic, pr_client_acc, deponent_bic, security_isin, client_name, client_bic, client_acc, "
         "deal_reference, date_deal, notif_reg, code_base_transactions, narrative, "
         "name_base_transactions, section_id, pack_reference, prior_ind) select %d as doc_id, dep_acc_c, "
         "deponent_c, sec_c, client_cod, reestr_cod, full_name, is_account, acc_type, recv_acc_c, "
         "recv_name, recv_num, recv_part, recv_date, recv_organ, promise_ch, doc_type, doc_num, doc_date, "
         "doc2_num, doc2_date, doc3_num, doc3_date, fax, email, base_on, security_c, security_q, "
         "sec_price, curr_code, oper_date, reestr_bic, oper_mode, need_cvit, add_info, pr_jur_or_ind, "
         "receiver_code, person_bic, pr_client_code, pr_client_name, pr_client_bic, pr_client_acc, "
         "deponent_bic, security_isin, client_name, client_bic, client_acc, deal_reference, date_deal, "
         "notif_reg, code_base_transactions, narrative, name_base_transactions, section_id, "
         "pack_reference, prior_ind from %s where doc_id = %d";

// "full" is a reserved word in PostgreSQL and must stay in double quotes in both lists; the
// backslashes only carry the quotes through the C++ literal. Six statement names share this text,
// for order40 to order44, so their target and source tables all need these columns.
const char kOrder40Copy[] =
         "insert into %s (doc_id, depo_acc_c, section_c, security_c, start_date, end_date, section_t, "
         "rep_form, period, on_finish, \"full\", person_c, open_close, dparam, depos_code, sec_list, "
         "make_trans, corporate_action_reference_kvb, quantity, zero_sec, client_name, reg_document, "
         "jury_addr, post_addr, incl_bal, reciv_bik, destination, acc_with_sec, section_id) select %d as "
         "doc_id, depo_acc_c, section_c, security_c, start_date, end_date, section_t, rep_form, period, "
         "on_finish, \"full\", person_c, open_close, dparam, depos_code, sec_list, make_trans, "
         "corporate_action_reference_kvb, quantity, zero_sec, client_name, reg_document, jury_addr, "
         "post_addr, incl_bal, reciv_bik, destination, acc_with_sec, section_id from %s where doc_id = %d";

// Source and target are both ankets, so the format has just two placeholders: the new document,
// then the source document. Giving it the four arguments of the texts above would put a table name
// where a number belongs. anket_id is copied unchanged, so afterwards the same anket_id stands
// under both documents and only doc_id tells the rows apart.
const char kAnketsCopy[] =
         "insert into ankets (doc_id, anket_id, person_c, short_name, name, latin_name, f_or_p, "
         "country_c, region_c, num_reg, inn, iin, own_bic, sector_c, registr_c, regist_dat, regist_org, "
         "jury_addr, post_addr, telephone, fax, swift, e_mail, cor_rur, bank_name, mrc_name, corr_bank, "
         "corr_fil, bic, cor_val, fc_bank_n, fc_mrc_n, fc_corr_b, fc_corr_f, fc_bic, license_n, "
         "license_d, license_o, serv_place, client_typ, org_form, docum_type, docum_ser, rat_o_date, "
         "who_r_out, full_latin_name, ogrn_code, ogrn_date, cor_name, cor_inn, bank_city, add_info, kpp, "
         "clr_client_member, client_law, kio, regist_ogrn, jury_index, post_index, comments, cor_kpp) "
         "select %d as doc_id, anket_id, person_c, short_name, name, latin_name, f_or_p, country_c, "
         "region_c, num_reg, inn, iin, own_bic, sector_c, registr_c, regist_dat, regist_org, jury_addr, "
         "post_addr, telephone, fax, swift, e_mail, cor_rur, bank_name, mrc_name, corr_bank, corr_fil, "
         "bic, cor_val, fc_bank_n, fc_mrc_n, fc_corr_b, fc_corr_f, fc_bic, license_n, license_d, "
         "license_o, serv_place, client_typ, org_form, docum_type, docum_ser, rat_o_date, who_r_out, "
         "full_latin_name, ogrn_code, ogrn_date, cor_name, cor_inn, bank_city, add_info, kpp, "
         "clr_client_member, client_law, kio, regist_ogrn, jury_index, post_index, comments, cor_kpp from "
         "ankets where doc_id = %d";

// Like the ankets copy, this takes two document numbers and stays within one table. section_id and
// anket_id are carried over as they are, so values that were equal in o90_sections and ankets for
// the source document are equal for the new one too once both copies have run.
const char kO90SectionsCopy[] =
         "insert into o90_sections (doc_id, section_id, section_co, person_c, f_or_p, change, anket_id) "
         "select %d as doc_id, section_id, section_co, person_c, f_or_p, change, anket_id from "
         "o90_sections where doc_id = %d";

// Each pair is a statement name and its text. The names differ even when case is ignored, so the
// order of the pairs does not matter. The name decides how many arguments the caller must supply:
// pairs with kAnketsCopy or kO90SectionsCopy take two, the others four. order90 uses two separate
// statements, one for its sections and one for its ankets rows.
const char* const kBodyCopies[][2] = {
    {"copy10_3", kOrder10Copy},
    {"copy35_7", kOrder35Copy},
    {"copy36_7", kOrder36Copy},
    {"o170_7_cpy", kOrder170Copy},
    {"order01_cpy4", kAnketsCopy},
    {"order01_cpy5", kAnketsCopy},
    {"order06_cpy3", kAnketsCopy},
    {"order06_cpy4", kAnketsCopy},
    {"order40_cpy4", kOrder40Copy},
    {"order40_cpy5", kOrder40Copy},
    {"order41_cpy4", kOrder40Copy},
    {"order42_cpy4", kOrder40Copy},
    {"order43_cpy4", kOrder40Copy},
    {"order44_cpy4", kOrder40Copy},
    {"order90_cpy2", kO90SectionsCopy},
    {"order90_cpy4", kAnketsCopy},
};

} // namespace

// Compares the whole name without regard to case: "ORDER40_CPY5" finds kOrder40Copy, while
// "copy10" or "copy10_30" finds nothing.
QString KnownBodyCopyText(const QString& sqlId)
{
    // The texts are plain ASCII, so reading them as Latin-1 is exact; a text with other letters
    // would need a different conversion.
    for (const auto& copy : kBodyCopies)
        if (sqlId.compare(QLatin1String(copy[0]), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(copy[1]);
    // No text in the table is empty, so an empty result can only mean an unknown name, and callers
    // can test it with isEmpty().
    return QString();
}
