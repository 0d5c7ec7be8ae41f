/*
 * Creates and upgrades the settlement tables through literal PostgreSQL statements and a few
 * schema helpers. CreateSettlementRepoDealTables has to run before
 * InstallSettlementRepoQuestionnaire, because the second alters rc_credi_letter and rc_credi_deal
 * and refers to the latter by foreign key. Inside both functions parent tables come before the
 * tables that reference them, and data is copied before its old columns are dropped. Existence
 * tests and "if not exists" let the steps run again, but they also mean that an edited table
 * definition does not reach a database that already has the table.
 */
#include "updatelib/steps/SettlementRepoTables.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

#include <QString>

namespace {

void exec(const char* sql)
{
    ExecuteStatement(QString::fromUtf8(sql));
}

// The column test covers both statements: when auto_borr is already there, neither its check nor
// its default is touched. The default is set in a separate statement because PostgreSQL would fill
// the existing rows with a default given in "add column". An empty flag passes the check, as a
// comparison with NULL is not false.
void addCheckedFlag(const char* table, const char* check)
{
    if (ColumnExists(QString::fromLatin1(table), QStringLiteral("auto_borr")))
        return;
    // Existing orders keep an empty flag, new ones get 'N', as SQL Server adds
    // a nullable column with a default.
    ExecuteStatement(QStringLiteral("alter table %1 add column auto_borr varchar(1) null constraint %2 check (auto_borr in "
                                    "('Y', 'N'))")
                         .arg(QLatin1String(table), QLatin1String(check)));
    ExecuteStatement(QStringLiteral("alter table %1 alter column auto_borr set default 'N'").arg(QLatin1String(table)));
}

// A questionnaire table hanging on rc_credi_form by tranzit_doc_id.
void questionnaireTable(const char* name, const char* columns, const char* constraints, const char* fk, const char* index)
{
    // The caller's columns must include tranzit_doc_id and its constraints must supply the primary
    // key on id, since only the foreign key is added here. The id column has no default, so
    // whoever inserts a row must give the number. All four texts are substituted in one call, so a
    // percent sign inside one of them is not taken for a placeholder.
    ExecuteStatement(QStringLiteral("create table if not exists %1 (id integer not null, %2, %3, constraint %4 foreign key "
                                    "(tranzit_doc_id) references rc_credi_form (tranzit_doc_id))")
                         .arg(QLatin1String(name), QLatin1String(columns), QString::fromUtf8(constraints), QLatin1String(fk)));
    ExecuteStatement(QStringLiteral("create index if not exists %1 on %2 (tranzit_doc_id)").arg(QLatin1String(index), QLatin1String(name)));
}

} // namespace

void CreateSettlementRepoDealTables()
{
    // The primary key is tranzit_doc_id itself, so a transit document has at most one request, and
    // the document row must exist before it.
    exec("create table if not exists rc_credi_letter (reference varchar(16) null, debtor_code varchar(12) null, "
         "type varchar(1) null, account_code varchar(12) null, section_code varchar(17) null, security_c varchar(12) null, "
         "quantity varchar(32) null, tranzit_doc_id integer not null, constraint pk_rc_credi_letter primary key (tranzit_doc_id), "
         "constraint fk_cl_tranzit_doc_id foreign key (tranzit_doc_id) references tranzit_docs (tranzit_doc_id))");
    exec("drop table if exists rc_doc_repo");
    // Has to exist before rc_credi_deal, whose fk_cd_status refers to it; a status code must
    // therefore be in this table before a deal can carry it.
    exec("create table if not exists rc_status (code varchar(3) not null, name varchar(50) null, "
         "constraint pk_rcl_status primary key (code))");
    // A new table still gets debi_sec_code and debi_sec_qty, which the questionnaire step later
    // moves out and drops. Running this statement after that step does not bring them back,
    // because the table is then already there.
    exec("create table if not exists rc_credi_deal (doc_id integer not null, order_desc_id integer null, "
         "doc_version_id integer null, cl_doc_num varchar(25) null, cl_doc_date timestamp(3) null, "
         "reference varchar(16) not null, debtor_code varchar(12) null, deb_account_code varchar(12) null, "
         "deb_section_code varchar(17) null, creditor_code varchar(12) null, cred_account_code varchar(12) null, "
         "cred_section_code varchar(17) null, status_code varchar(3) null, credi_sec_code varchar(12) null, "
         "credi_sec_qty varchar(32) null, debi_sec_code varchar(12) null, debi_sec_qty varchar(32) null, "
         "cli_state_code varchar(3) null, cli_state_name varchar(255) null, "
         "constraint pk_rc_credi_deal primary key (doc_id), "
         "constraint fk_cd_doc_id foreign key (doc_id) references documents (doc_id), "
         "constraint fk_cd_order_desc_id foreign key (order_desc_id) references order_descriptors (order_desc_id), "
         "constraint fk_cd_doc_version_id foreign key (doc_version_id) references doc_versions (doc_version_id), "
         "constraint fk_cd_status foreign key (status_code) references rc_status (code))");
    exec("create index if not exists i_crdl_order_desc_id on rc_credi_deal (order_desc_id)");
    exec("create index if not exists i_crdl_doc_version_id on rc_credi_deal (doc_version_id)");
    // A table made by the statement above has both client-state columns already; these calls
    // matter for one created earlier without them.
    AddNVarCharColumn(QStringLiteral("rc_credi_deal"), QStringLiteral("cli_state_code"), 3);
    AddNVarCharColumn(QStringLiteral("rc_credi_deal"), QStringLiteral("cli_state_name"), 255);
    DropColumn(QStringLiteral("rc_credi_deal"), QStringLiteral("cancel_reason"));
}

void InstallSettlementRepoQuestionnaire()
{
    // Comes before the alteration of rc_credi_deal further down, where credi_deal_type refers to
    // this table.
    exec("create table if not exists rc_credi_deal_type (code varchar(5) not null, name varchar(255) not null, "
         "constraint pk_credi_deal_type primary key (code))");
    // Parent of the tables made through questionnaireTable, so it must come first. The check on
    // default_type allows CNCL or NULL, because a check that evaluates to unknown does not refuse
    // the row.
    exec("create table if not exists rc_credi_form (tranzit_doc_id integer not null, person_code varchar(12) null, "
         "default_type varchar(4) null, constraint pk_credi_form primary key (tranzit_doc_id), "
         "constraint fk_credi_form_tranzit_docs foreign key (tranzit_doc_id) references tranzit_docs (tranzit_doc_id), "
         "constraint chk_crfr_default_type check (default_type in ('CNCL')))");
    // One list feeds the checks of both rc_max_sec_part and rc_discount, which keeps their
    // categories the same. A code added here affects newly created tables only; existing ones need
    // their constraint altered.
    const char categories[] = "('SHAR', 'BDFD', 'BDSB', 'BDMN', 'BDCR', 'BDNB')";
    // numeric(5,2) alone would admit values up to 999.99, so the check narrows the share to 0
    // through 100. Rounding to two places happens first: 100.004 is stored as 100.00, while 100.01
    // is refused. The unique constraint does not stop several rows with a NULL person_code for one
    // form.
    questionnaireTable("rc_max_emit_part", "tranzit_doc_id integer not null, person_code varchar(12) null, value numeric(5,2) null",
                       "constraint pk_max_emit_part primary key (id), constraint iu_max_emit_part unique (tranzit_doc_id, "
                       "person_code), constraint chk_mxep_value check (value >= 0 and value <= 100)",
                       "fk_mxep_tranzit_doc_id", "i_mxep_tranzit_doc_id");
    // Unlike in the other questionnaire tables, tranzit_doc_id may be NULL here, and such a row is
    // bound to no form. The temporary byte array behind constData lives until the end of the whole
    // call expression, so the pointer stays valid while questionnaireTable reads it.
    questionnaireTable("rc_max_sec_part", "tranzit_doc_id integer null, sec_category varchar(4) null, value numeric(5,2) null",
                       QStringLiteral("constraint pk_max_sec_part primary key (id), constraint u_max_sec_part unique "
                                      "(tranzit_doc_id, sec_category), constraint chk_mxsp_sec_category check (sec_category in "
                                      "%1), constraint chk_mxsp_value check (value >= 0 and value <= 100)")
                           .arg(QLatin1String(categories))
                           .toUtf8()
                           .constData(),
                       "fk_mxsp_tranzit_doc_id", "i_mxsp_tranzit_doc_id");
    questionnaireTable("rc_credi_sec_code", "tranzit_doc_id integer not null, security_code varchar(12) null",
                       "constraint pk_credi_sec_code primary key (id), constraint u_credi_sec_code unique (tranzit_doc_id, "
                       "security_code)",
                       "fk_crsc_tranzit_doc_id", "i_crsc_tranzit_doc_id");
    questionnaireTable("rc_buyer_limit", "tranzit_doc_id integer not null, person_code varchar(12) null, value varchar(20) null",
                       "constraint pk_buyer_limit primary key (id), constraint u_buyer_limit unique (tranzit_doc_id, person_code)",
                       "fk_brlm_tranzit_doc_id", "i_brlm_tranzit_doc_id");
    // There is no unique constraint besides the key, so a form may list the same account, section
    // and security more than once.
    questionnaireTable("rc_resource",
                       "tranzit_doc_id integer not null, account_code varchar(12) null, section_type varchar(2) null, "
                       "section_code varchar(17) null, security_code varchar(12) null, maintenance char(1) null, credit char(1) null",
                       "constraint pk_resource primary key (id), constraint chk_rsrc_maintenance check (maintenance in ('Y', "
                       "'N')), constraint chk_rsrc_credit check (credit in ('Y', 'N'))",
                       "fr_rsrc_tranzit_doc_id", "i_rsrc_tranzit_doc_id");
    questionnaireTable("rc_discount", "tranzit_doc_id integer not null, sec_category varchar(4) null, value numeric(5,2) null",
                       QStringLiteral("constraint pk_discount primary key (id), constraint u_discount unique (tranzit_doc_id, "
                                      "sec_category), constraint chk_dsct_sec_category check (sec_category in %1), "
                                      "constraint chk_dsct_value check (value >= 0 and value <= 100)")
                           .arg(QLatin1String(categories))
                           .toUtf8()
                           .constData(),
                       "fk_dsct_tranzit_doc_id", "i_dsct_tranzit_doc_id");
    questionnaireTable("rc_rate", "tranzit_doc_id integer not null, rate_code varchar(4) null, value numeric(5,2) null",
                       "constraint pk_rate primary key (id), constraint u_rate unique (tranzit_doc_id, rate_code), "
                       "constraint chk_rate_rate_code check (rate_code in ('INDK', 'INDZ')), "
                       "constraint chk_rate_value check (value >= 0 and value <= 100)",
                       "fk_rate_tranzit_doc_id", "i_rate_tranzit_doc_id");
    // A form has at most one row for each given state, with auto and indv as independent flags:
    // both may be Y, both N, or either left NULL.
    questionnaireTable("rc_state_regime",
                       "tranzit_doc_id integer not null, state varchar(4) null, auto char(1) null, indv char(1) null",
                       "constraint pk_state_regime primary key (id), constraint u_state_regime unique (tranzit_doc_id, state), "
                       "constraint chk_strg_state check (state in ('FSBR', 'FSSL', 'AUBR', 'AUSL')), "
                       "constraint chk_strg_auto check (auto in ('Y', 'N')), constraint chk_strg_indv check (indv in ('Y', 'N'))",
                       "fk_strg_tranzit_doc_id", "i_strg_tranzit_doc_id");
    // The unique constraint treats NULL codes as different from each other, so it does not prevent
    // two rows without a code for one deal. The copy below makes its own test for that case.
    exec("create table if not exists rc_credi_deal_security (doc_id integer null, security_code varchar(12) null, "
         "quantity varchar(32) null, constraint ak_credi_deal_security unique (doc_id, security_code), "
         "constraint fk_cds_doc_id foreign key (doc_id) references rc_credi_deal (doc_id))");
    exec("create index if not exists i_cds_doc_id on rc_credi_deal_security (doc_id)");

    // The test guards the default as well as the column. Requests stored before this point keep
    // NULL in part_exec, and rows inserted later without a value get N.
    if (!ColumnExists(QStringLiteral("rc_credi_letter"), QStringLiteral("part_exec"))) {
        exec("alter table rc_credi_letter add column part_exec varchar(1) null constraint chk_cl_part_exec check (part_exec in "
             "('Y', 'N'))");
        exec("alter table rc_credi_letter alter column part_exec set default 'N'");
    }
    addCheckedFlag("order10", "chk_ord10_auto_borr");
    addCheckedFlag("order170", "chk_ord170_auto_borr");

    // The securities of a deal move to their own table; a deal whose code and
    // quantity are both empty (NULL counts as empty) has none.
    const bool hasCode = ColumnExists(QStringLiteral("rc_credi_deal"), QStringLiteral("debi_sec_code"));
    const bool hasQty = ColumnExists(QStringLiteral("rc_credi_deal"), QStringLiteral("debi_sec_qty"));
    // The select names both old columns and would fail if either were gone, as on a repeated run.
    // An empty code becomes NULL: code '' with quantity '5' gives a row with no code and quantity
    // 5, and code 'A1' with no quantity gives a row too. "is not distinct from" makes two NULL
    // codes match, so a deal already copied is not added twice.
    if (hasCode && hasQty)
        exec("insert into rc_credi_deal_security (doc_id, security_code, quantity) "
             "select d.doc_id, nullif(d.debi_sec_code, ''), d.debi_sec_qty from rc_credi_deal d "
             "where (coalesce(d.debi_sec_code, '') <> '' or coalesce(d.debi_sec_qty, '') <> '') "
             "and not exists (select 1 from rc_credi_deal_security s where s.doc_id = d.doc_id and "
             "s.security_code is not distinct from nullif(d.debi_sec_code, ''))");
    // The columns may go only after the copy above, which is the last reader of their values in
    // this step.
    DropColumn(QStringLiteral("rc_credi_deal"), QStringLiteral("debi_sec_code"));
    DropColumn(QStringLiteral("rc_credi_deal"), QStringLiteral("debi_sec_qty"));

    AddColumn(QStringLiteral("rc_credi_deal"), QStringLiteral("deb_base_acc varchar(12) null"));
    AddColumn(QStringLiteral("rc_credi_deal"), QStringLiteral("deb_base_sec varchar(17) null"));
    AddColumn(QStringLiteral("rc_credi_deal"), QStringLiteral("cred_collateral_acc varchar(12) null"));
    AddColumn(QStringLiteral("rc_credi_deal"), QStringLiteral("cred_collateral_sec varchar(17) null"));
    // The column carries its foreign key inline, so both are added under one test. Existing deals
    // get NULL, which the foreign key accepts.
    if (!ColumnExists(QStringLiteral("rc_credi_deal"), QStringLiteral("credi_deal_type")))
        exec("alter table rc_credi_deal add column credi_deal_type varchar(5) null constraint fk_cd_credi_deal_type "
             "references rc_credi_deal_type (code)");
    exec("create index if not exists i_crdl_credi_deal_type on rc_credi_deal (credi_deal_type)");

    // With p_f_insert = 1 the current entry is marked N and kept as history; v_updated stays 0, so
    // a new current entry always follows. With other values the current entry is overwritten in
    // place, and the insert runs only if row_count was 0. For example, two calls with 1 leave one
    // N row and one Y row, while a following call with 0 changes the text and time of the Y row.
    exec("create or replace function p_docs_info_add(p_doc_id integer, p_info_type varchar(12), p_info_text varchar(255), "
         "p_f_insert integer) returns integer language plpgsql as $$ "
         "declare v_updated integer := 0; begin "
         "if p_f_insert = 1 then "
         "update docs_info set last_info = 'N' where doc_id = p_doc_id and info_type = p_info_type and last_info = 'Y'; "
         "else "
         "update docs_info set info_text = p_info_text, info_date = localtimestamp(3) where doc_id = p_doc_id and "
         "info_type = p_info_type and last_info = 'Y'; "
         "get diagnostics v_updated = row_count; "
         "end if; "
         "if v_updated = 0 then "
         "insert into docs_info (doc_id, info_type, info_date, info_text, last_info) values (p_doc_id, p_info_type, "
         "localtimestamp(3), p_info_text, 'Y'); "
         "end if; "
         "return 0; end $$");
    // PostgreSQL identifies a function by its argument types and ignores the varchar lengths, so
    // this list must follow the order and types of the definition above.
    exec("grant execute on function p_docs_info_add(integer, varchar, varchar, integer) to public");
    // Dropping first allows the column list to change freely, which "create or replace view" would
    // not. Without cascade, the drop fails if another object depends on the view.
    exec("drop view if exists v_order_request");
    // The last_info filter relies on the marking done by p_docs_info_add: superseded entries, set
    // to N, stay out of the view.
    exec("create view v_order_request as select di.doc_id, di.info_text, di.info_date from docs_info di "
         "join documents d on di.doc_id = d.doc_id where d.doc_status = 'ACCEPT' and di.last_info = 'Y' and "
         "di.info_type = 'COE'");
}
