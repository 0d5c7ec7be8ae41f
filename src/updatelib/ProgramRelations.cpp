#include "updatelib/ProgramRelations.h"

#include "core/Exceptions.h"
#include "core/text/VersionUtils.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

namespace {

// The schema the views are written for: persons with their flags "Y"/"N"
// (is_client, is_entrustor) and the accounts with their types. Below it a
// later step might still change a column the views read.
const char kRelationsVersion[] = "181.1";

struct ProgramView
{
    const char* name;
    const char* select;
};

// Every column of the row, so that a lookup's "select *" finds the code, the
// names and the flags the order pages read beside it (f_or_p, is_entrustor ...).
// The participant's own code comes from q_own_code, compared without regard to
// case as every participant code is; while it is not set the views list the
// others alone.
const ProgramView kViews[] = {
    // "Филиалы и доверители": whom an order to the depository may be given
    // for, the participant itself among them.
    {"q_contrag", "select p.* from persons p where p.is_entrustor = 'Y' "
                  "or p.person_code in (select own_code::citext from q_own_code)"},
    // "Инвесторы / филиалы и доверители": the same and the participant's
    // clients (investors), for an order to any other receiver.
    {"q_CTOSD_contr", "select p.* from persons p where p.is_client = 'Y' or p.is_entrustor = 'Y' "
                      "or p.person_code in (select own_code::citext from q_own_code)"},
    // "Доверители".
    {"q_entrustors", "select p.* from persons p where p.is_entrustor = 'Y'"},
    // "Депоненты": every person the directory knows.
    {"q_persons", "select p.* from persons p"},
    // "Разделы КРВХ": the participant's own sections, which a section of a
    // client is linked to (sections.person_id_krvh).
    {"q_krvh_sections", "select s.* from sections s "
                        "where s.person_code in (select own_code::citext from q_own_code)"},
    // The participant's own depo accounts of type "S".
    {"q_self_account_S", "select a.* from accounts a where a.account_type = 'S' "
                         "and a.person_code in (select own_code::citext from q_own_code)"},
};

// In place while the view keeps its columns in front (the tables it reads only
// gain columns), which keeps whatever is built on it; else made anew.
void makeView(const QString& name, const QString& select)
{
    const TExactStatements exact;
    try {
        ExecuteStatement(QStringLiteral("create or replace view %1 as %2").arg(name, select));
    } catch (const Exception&) {
        ExecuteStatement(QStringLiteral("drop view if exists %1; create view %1 as %2").arg(name, select));
    }
}

// The code lists of order pages: each line one code (tab_value) of one list
// (tab_type: "AT", "ST", "DC", "AC", "SC" or "DP") of a document. Lines are
// keyed over the whole table by ids of the counter "tab_id", so that two
// workstations adding lines at once never take the same key; they go with
// their document.
void makeCodeListTable()
{
    ExecuteStatement(QStringLiteral("create table if not exists o84_tabs ("
                                    " doc_id integer not null,"
                                    " tab_id integer not null,"
                                    " tab_type varchar(2) not null,"
                                    " tab_value varchar(17),"
                                    " constraint pk_o84_tabs primary key (tab_id),"
                                    " constraint fk_o84_tabs_documents foreign key (doc_id)"
                                    "  references documents (doc_id) on delete cascade)"));
    ExecuteStatement(QStringLiteral("create index if not exists ix_o84_tabs_doc on o84_tabs (doc_id, tab_type)"));
    // Lines written before the counter existed keep their keys; the counter
    // starts above them. A counters table still in its first form (one row per
    // counter and date, no "system") serves no counter list: nothing to add there.
    if (ColumnExists(QStringLiteral("s_counters"), QStringLiteral("system")))
        InitCounter(QStringLiteral("tab_id"), QStringLiteral("o84_tabs"));
}

// The kinds of identity documents (a one-letter code and its description)
// that natural persons' questionnaires choose from. No version step makes the
// table; it starts empty.
void makeDocumentTypeTable()
{
    ExecuteStatement(QStringLiteral("create table if not exists docum_types ("
                                    " docum_type varchar(1) not null,"
                                    " description varchar(120),"
                                    " constraint pk_docum_types primary key (docum_type))"));
}

// The deal questionnaire's two choices (interest paid on repayment, the
// deal's state), each a code and its description. No version step makes
// them; they start empty.
void makeDealQuestionnaireTables()
{
    ExecuteStatement(QStringLiteral("create table if not exists o_add_percent ("
                                    " add_percent varchar(12) not null,"
                                    " description varchar(120),"
                                    " constraint pk_o_add_percent primary key (add_percent))"));
    ExecuteStatement(QStringLiteral("create table if not exists o_state_deal ("
                                    " state_deal varchar(12) not null,"
                                    " description varchar(120),"
                                    " constraint pk_o_state_deal primary key (state_deal))"));
}

// The bodies of the plain account orders that no version step makes (the
// participant's questionnaire in a trading system, the blocking of operations
// and the list of where sections are opened) and the two lists their pages
// look up; the lists start empty.
void makeAccountOrderTables()
{
    ExecuteStatement(QStringLiteral("create table if not exists order04 ("
                                    " doc_id integer not null,"
                                    " change varchar(1),"
                                    " trsys_code citext,"
                                    " partic_c varchar(35),"
                                    " person_c citext,"
                                    " npartic_c varchar(35),"
                                    " name varchar(254),"
                                    " inn varchar(12),"
                                    " jury_addr varchar(254),"
                                    " post_addr varchar(254),"
                                    " telephone varchar(50),"
                                    " fax varchar(50),"
                                    " swift varchar(11),"
                                    " e_mail varchar(100),"
                                    " serv_place citext,"
                                    " status citext,"
                                    " constraint pk_order04 primary key (doc_id))"));
    ExecuteStatement(QStringLiteral("create table if not exists order84 ("
                                    " doc_id integer not null,"
                                    " person_c citext,"
                                    " depo_acc_c citext,"
                                    " permit_oper_da citext,"
                                    " rule_code_da citext,"
                                    " permit_oper_ns citext,"
                                    " rule_code_ns citext,"
                                    " sec_c citext,"
                                    " permit_oper citext,"
                                    " rule_code citext,"
                                    " based_on varchar(254),"
                                    " doc_no varchar(35),"
                                    " doc_date timestamp(3),"
                                    " doc_no_off varchar(35),"
                                    " doc_dt_off timestamp(3),"
                                    " constraint pk_order84 primary key (doc_id))"));
    ExecuteStatement(QStringLiteral("create table if not exists order901 ("
                                    " doc_id integer not null,"
                                    " based_on varchar(120),"
                                    " open_sections varchar(1),"
                                    " constraint pk_order901 primary key (doc_id))"));
    ExecuteStatement(QStringLiteral("create table if not exists o_status ("
                                    " status citext not null,"
                                    " description varchar(120),"
                                    " constraint pk_o_status primary key (status))"));
    ExecuteStatement(QStringLiteral("create table if not exists o_permit_oper ("
                                    " permit_oper citext not null,"
                                    " description varchar(120),"
                                    " constraint pk_o_permit_oper primary key (permit_oper))"));
}

// Columns that a database made by the initial schema has and one made before
// the initial schema gained them lacks: the update log's apply date and error
// text (the directory update writes them), and the client a section of the
// KRVH register is linked to (the client and section editors write it).
void addMissingColumns()
{
    ExecuteStatement(QStringLiteral("alter table s_update_log add column if not exists apply_date timestamp(3), "
                                    "add column if not exists error_str text"));
    ExecuteStatement(QStringLiteral("alter table sections add column if not exists person_id_krvh integer"));
    // The account opening order's choice of questionnaire and its operator
    // mark, which its page writes and no version step adds; a database
    // without the order has nothing to gain.
    ExecuteStatement(QStringLiteral("do $zelt_order01$ begin if to_regclass('order01') is not null then "
                                    "alter table order01 add column if not exists change varchar(1), "
                                    "add column if not exists dp_is_oper varchar(1); end if; end $zelt_order01$"));
}

// The standard pages of descriptors the version steps register without
// pages: the registration page, the order's page, the reports, the history
// and the files. `pages` lists "(descriptor, 'order page')" rows. A
// descriptor that has pages of its own keeps them.
void addStandardOrderViews(const char* block, const char* pages)
{
    ExecuteStatement(QStringLiteral(
        "do $%1$ begin if to_regclass('order_views') is not null and "
        "to_regclass('order_descriptors') is not null then "
        "insert into order_views (order_desc_id, editor_uid, page_number) "
        "select d.id, p.uid, p.num from (values %2) d(id, page) "
        "cross join lateral (values ('regform', 0), (d.page, 1), ('reports', 2), ('history', 3), ('files', 4)) "
        "p(uid, num) "
        "where exists (select from order_descriptors od where od.order_desc_id = d.id) "
        "and not exists (select from order_views v where v.order_desc_id = d.id); "
        "end if; end $%1$").arg(QLatin1String(block), QLatin1String(pages)));
}

// The pages of the questionnaire and section orders' newest descriptors.
void addQuestionnaireOrderViews()
{
    addStandardOrderViews("zelt_anket_views", "(118, '01_3'), (119, '03_3'), (390, '05_6'), (391, '06_4'), "
                                              "(511, '06_5'), (392, '90_4')");
}

// The pages of the intake and withdrawal 30 and 31, whose descriptors copy
// their pages from a first-version descriptor no database of this library
// holds.
void addIntakeOrderViews()
{
    addStandardOrderViews("zelt_intake_views", "(112, '30_1'), (113, '31_1')");
}

// The pages of the compensation orders 13/0 and 13/1, which their step
// copies from the first descriptor of order 13, one no database of this
// library holds.
void addCompensationOrderViews()
{
    addStandardOrderViews("zelt_compensation_views", "(123, '130_1'), (124, '131_1')");
}

// The pages of the meeting and voting instructions CA041 to CA043, which
// version 138.4 took from every ISO order's descriptor: the ISO registration
// page, the instruction's page of each format version (each shows itself for
// the documents of its own version only), the reports and the history. A
// descriptor that has pages of its own keeps them.
void addMeetingInstructionViews()
{
    ExecuteStatement(QStringLiteral(
        "do $zelt_meeting_views$ begin if to_regclass('order_views') is not null and "
        "to_regclass('order_descriptors') is not null then "
        "insert into order_views (order_desc_id, editor_uid, page_number) "
        "select d.id, p.uid, p.num from (values (163, 'CA041'), (164, 'CA042'), (165, 'CA043')) d(id, code) "
        "cross join lateral (values ('IsoRegForm', 0), (d.code || '_1', 1), (d.code || '_2', 2), ('reports', 3), "
        "('history', 4)) p(uid, num) "
        "where exists (select from order_descriptors od where od.order_desc_id = d.id and od.order_type_id = d.code) "
        "and not exists (select from order_views v where v.order_desc_id = d.id); "
        "end if; end $zelt_meeting_views$"));
}

// The texts of the first version's kinds, which a database made before the
// initial schema gave them lacks; a text a user gave is kept.
void addMissingKindTexts()
{
    ExecuteStatement(QStringLiteral("insert into doc_types (doc_type, description, filtered) values "
                                    "('ORDER', 'Поручение', 1), ('REPORT', 'Отчет', 1), "
                                    "('PATTERN', 'Шаблон поручения', 0) on conflict (doc_type) do nothing"));
}

} // namespace

void CreateProgramRelations()
{
    if (CompareVersions(ReachedVersion(), QString::fromLatin1(kRelationsVersion)) < 0)
        return;
    // Before the views: a view's "select *" takes the columns there are.
    addMissingColumns();
    addMissingKindTexts();
    for (const ProgramView& view : kViews)
        makeView(QString::fromLatin1(view.name), QString::fromLatin1(view.select));
    makeCodeListTable();
    makeDocumentTypeTable();
    makeDealQuestionnaireTables();
    makeAccountOrderTables();
    addQuestionnaireOrderViews();
    addIntakeOrderViews();
    addCompensationOrderViews();
    addMeetingInstructionViews();
}
