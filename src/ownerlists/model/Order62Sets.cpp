/*
 * Describes the row sets of an owner-list document as data: the table, key, master, link column
 * and select statement of each. The statements are glued together from join fragments that climb
 * from a detail to its register list, where the document and depo account filters apply. Code that
 * reads or writes a set fetches its description by set number, and a separate order tells in which
 * sequence the sets may be written.
 */
#include "ownerlists/model/Order62Sets.h"

// Every detail is read through the chain of its masters up to the register
// list, so that a document read for one depo account (or one window of
// shareholder ids) brings only those shareholders and what hangs on them; the
// register lists and the rests are read whole.
#define O62_LISTS "inner join ol_register_list rl on (sh.ol_register_id = rl.ol_register_id) "
// Uses the aliases rl and sh, so it must follow O62_LISTS. An empty or null :acc switches the
// account filter off. The id window is open below and closed above: :after = 100 with :upto = 200
// reads shareholders 101 to 200, and the next window can start at :after = 200 without a gap or a
// repeat.
#define O62_WHERE                                                                                          \
    "where rl.doc_id = :doc and (coalesce(:acc, '') = '' or rl.depo_acc_c = :acc) "                           \
    "and sh.ol_shareholder_id > :after and sh.ol_shareholder_id <= :upto "
// The fragments nest, each expecting the alias of the table it starts from: this one needs sb and
// brings in sh and rl.
#define O62_HOLDERS "inner join ol_shareholders sh on (sb.ol_shareholder_id = sh.ol_shareholder_id) " O62_LISTS
// Needs bl and brings in sb, sh and rl.
#define O62_BALANCES "inner join ol_sec_balances sb on (bl.ol_sec_balance_id = sb.ol_sec_balance_id) " O62_HOLDERS
// Needs blt and climbs the longest way, through bl, sb and sh to rl; the pledgee's documents,
// phones and e-mails hang below it.
#define O62_BLOCKED "inner join ol_blocked bl on (blt.ol_blocked_id = bl.ol_blocked_id) " O62_BALANCES
// The category must be a string literal, because the preprocessor joins it into the SQL text:
// "FRZ" gives bl.blocked_category = 'FRZ'. Only bl.* is selected, so the joined masters add no
// columns to the set.
#define O62_BLOCKED_ROWS(category)                                                                              \
    "select bl.* from ol_blocked bl " O62_BALANCES O62_WHERE "and bl.blocked_category = '" category "' "        \
    "order by bl.ol_blocked_id"
// The group of a registration document by its type: "INDV" for an identity
// document, "LEGL" for a registration certificate or licence (a type of both
// dictionaries counts as an identity document's), NULL for any other. Not a
// column of the table, so never written.
#define O62_DOC_GROUP                                                                                           \
    "cast((select min(pd.partad_dict_id) from v_partad_dicts_all_version pd where pd.kvb_code = pr.doc_type "   \
    "and (pd.partad_dict_id = 'INDV' or pd.partad_dict_id = 'LEGL')) as varchar(4)) as doc_group"

namespace {

const TOrder62SetDef kSets[kOrder62SetCount] = {
    {"tblOrderRest", "ol_order62_rest", "ol_order62_rest_id", -1, nullptr, nullptr,
     "select olr.* from ol_order62_rest olr where olr.doc_id = :doc order by olr.ol_order62_rest_id"},
    {"tblRegisterList", "ol_register_list", "ol_register_id", -1, nullptr, nullptr,
     "select rl.* from ol_register_list rl where rl.doc_id = :doc order by rl.ol_register_id"},
    {"tblShareholders", "ol_shareholders", "ol_shareholder_id", o62RegisterList, "ol_register_id", nullptr,
     "select sh.* from ol_shareholders sh " O62_LISTS O62_WHERE "order by sh.ol_shareholder_id"},
    {"tblSecBalances", "ol_sec_balances", "ol_sec_balance_id", o62Shareholders, "ol_shareholder_id", nullptr,
     "select sb.* from ol_sec_balances sb " O62_HOLDERS O62_WHERE "order by sb.ol_sec_balance_id"},
    {"tblBlocked", "ol_blocked", "ol_blocked_id", o62SecBalances, "ol_sec_balance_id", nullptr, O62_BLOCKED_ROWS("BLK")},
    {"tblFrozen", "ol_blocked", "ol_blocked_id", o62SecBalances, "ol_sec_balance_id", nullptr, O62_BLOCKED_ROWS("FRZ")},
    {"tblStoragePlaceBalance", "ol_blocked", "ol_blocked_id", o62SecBalances, "ol_sec_balance_id", nullptr,
     O62_BLOCKED_ROWS("SPB")},
    {"tblPersonRegDocs", "person_reg_docs", "person_reg_doc_id", o62Shareholders, "ol_shareholder_id", "person_id",
     "select pr.person_reg_doc_id, pr.person_id as ol_shareholder_id, pr.person_type, pr.doc_type, pr.doc_num, "
     "pr.doc_ser, pr.doc_date, pr.org, pr.doc_type_name, pr.doc_place, " O62_DOC_GROUP " from person_reg_docs pr "
     "inner join ol_shareholders sh on (pr.person_id = sh.ol_shareholder_id and pr.person_type = 'O2') " O62_LISTS
         O62_WHERE "order by pr.person_id, pr.person_reg_doc_id"},
    {"tblPhones", "phones", "phone_id", o62Shareholders, "ol_shareholder_id", "person_id",
     "select ph.phone_id, ph.person_id as ol_shareholder_id, ph.person_type, ph.phone_type, ph.phone_num from phones ph "
     "inner join ol_shareholders sh on (ph.person_id = sh.ol_shareholder_id and ph.person_type = 'O2') " O62_LISTS
         O62_WHERE "order by ph.phone_id"},
    {"tblTaxExempts", "ol_tax_exempts", "ol_tax_exempt_id", o62Shareholders, "ol_shareholder_id", nullptr,
     "select te.* from ol_tax_exempts te inner join ol_shareholders sh on (te.ol_shareholder_id = sh.ol_shareholder_id) "
         O62_LISTS O62_WHERE "order by te.ol_tax_exempt_id"},
    {"tblCodes", "ol_codes", "ol_codes_id", o62Shareholders, "ol_shareholder_id", "person_id",
     "select sd.ol_codes_id, sd.person_id as ol_shareholder_id, sd.person_type, sd.id, sd.scheme_name, sd.issuer "
     "from ol_codes sd inner join ol_shareholders sh on (sd.person_id = sh.ol_shareholder_id and sd.person_type = 'O2') "
         O62_LISTS O62_WHERE "order by sd.ol_codes_id"},
    {"tblBankProps", "bank_props", "bank_prop_id", o62Shareholders, "ol_shareholder_id", "person_id",
     "select bp.prop_curr, bp.bank_name, bp.bank_city, bp.bank_bic, bp.bank_corr, bp.inn, bp.pay_accoun, bp.addition, "
     "bp.currency_c, bp.ow_acc_n1, bp.ow_acc_n2, bp.ow_addr1, bp.ow_addr2, bp.owner_inn, bp.owner_iin, bp.ow_acc, "
     "bp.ow_swift, bp.ow_bn_n1, bp.ow_bn_n2, bp.ow_bn_a1, bp.ow_bn_a2, bp.ow_b_swift, bp.ow_b_bic, bp.md_bn_n1, "
     "bp.md_bn_n2, bp.md_bn_a1, bp.md_bn_a2, bp.md_b_swift, bp.md_b_bic, bp.bank_acc_c, bp.kpp, bp.proper_cod, "
     "bp.pay_name, bp.person_code, bp.person_type, bp.bank_prop_id, bp.person_id as ol_shareholder_id, bp.bp_add_info "
     "from bank_props bp inner join ol_shareholders sh on (bp.person_id = sh.ol_shareholder_id and bp.person_type = 'O2') "
         O62_LISTS O62_WHERE "order by bp.bank_prop_id"},
    {"tblIdentDocs", "pg_ident_docs", "ident_doc_id", o62BlockType, "ol_block_type_id", "ol_blocked_id",
     "select pid.ol_blocked_id as ol_block_type_id, pid.ident_doc_id, pid.doc_id, pid.id_type, pid.narrative, "
     "pid.doc_date, pid.org, pid.doc_type_name, pid.doc_ser, pid.doc_place from pg_ident_docs pid "
     "inner join ol_block_type blt on (pid.ol_blocked_id = blt.ol_block_type_id) " O62_BLOCKED O62_WHERE
     "order by pid.ident_doc_id"},
    {"tblPledgeePhones", "phones", "phone_id", o62BlockType, "ol_block_type_id", "person_id",
     "select ph.phone_id, ph.person_id as ol_block_type_id, ph.person_type, ph.phone_type, ph.phone_num from phones ph "
     "inner join ol_block_type blt on (ph.person_id = blt.ol_block_type_id and ph.person_type = 'PL') " O62_BLOCKED
         O62_WHERE "order by ph.phone_id"},
    {"tblPledgeeEmails", "pg_emails", "email_id", o62BlockType, "ol_block_type_id", "ol_blocked_id",
     "select em.ol_blocked_id as ol_block_type_id, em.email_id, em.email from pg_emails em "
     "inner join ol_block_type blt on (em.ol_blocked_id = blt.ol_block_type_id) " O62_BLOCKED O62_WHERE
     "order by em.email_id"},
    {"tblBlockType", "ol_block_type", "ol_block_type_id", o62Blocked, "ol_blocked_id", nullptr,
     "select blt.* from ol_block_type blt " O62_BLOCKED O62_WHERE "order by blt.ol_block_type_id"},
};

} // namespace

// Differs from the enumeration, where o62BlockType has the last number although it is the master
// of o62IdentDocs, o62PledgeePhones and o62PledgeeEmails. Inserting by set number would write
// those details before the row whose key they carry. A new set goes after its master here, and
// kOrder62SetCount grows with it; an entry left out would be filled with 0 and so repeat
// o62OrderRest.
const int kOrder62TreeOrder[kOrder62SetCount] = {
    o62OrderRest,     o62RegisterList, o62Shareholders, o62PersonRegDocs, o62Phones,    o62TaxExempts,
    o62Codes,         o62BankProps,    o62SecBalances,  o62Blocked,       o62Frozen,    o62StoragePlace,
    o62BlockType,     o62IdentDocs,    o62PledgeePhones, o62PledgeeEmails,
};

// Gives the same columns and order as the tblOrderRest statement but filters by tranzit_doc_id,
// the column AppendRest fills for a REESTR08 list instead of doc_id.
const char* const kOrder62TransitRestSql =
    "select olr.* from ol_order62_rest olr where olr.tranzit_doc_id = :doc order by olr.ol_order62_rest_id";

// The number indexes the array directly, so it must lie in 0..15; a master of -1 has to be tested
// before it is passed here. The reference stays valid for the whole run.
const TOrder62SetDef& Order62SetDef(int set)
{
    return kSets[set];
}
