/*
 * Builds the calculator's tables and server routines by sending PostgreSQL statements one at a
 * time. The install path creates each table only after those its foreign keys point to, so the
 * order of its statements matters, and loads the routines last. The update path works on tables
 * that exist by then: it changes clc_di_liability in place, seeds the id counter from the stored
 * rows, loads the same routines script again and tightens a column of tedics. An error in a
 * statement is not caught here, so it leaves the steps after it undone.
 */
#include "updatelib/steps/BasketCalculator.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"

#include <QString>

namespace {

// Both entry points run this once their clc_ table changes are done.
void installRoutines()
{
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v91/BASKET_ROUTINES.sql")));
}

// PostgreSQL has no "if not exists" for adding a constraint, so a do block looks in pg_constraint
// first. Table and name go in twice: quoted for the lookup (%1, %2) and bare as identifiers (%3,
// %4), so pass plain names that need no quoting. lower() matches the way the server folds such
// names. The lookup goes by name within the current schema only: a constraint of that name with
// another definition stays as it is.
void addConstraintUnlessPresent(const QString& table, const QString& name, const QString& definition)
{
    ExecuteStatement(QStringLiteral("do $$ begin if not exists (select 1 from pg_constraint c join pg_class t on t.oid = "
                                    "c.conrelid where t.relname = lower(%1) and t.relnamespace = current_schema()::regnamespace "
                                    "and c.conname = lower(%2)) then alter table %3 add constraint %4 %5; end if; end $$")
                         .arg(StepLiteral(table), StepLiteral(name), table, name, definition));
}

} // namespace

// tranzit_docs, documents, order_descriptors and doc_versions must exist before this runs, as the
// foreign keys name them.
void InstallBasketCalculator()
{
    ExecuteStatement(QStringLiteral(
        "create table if not exists clc_di_header (tranzit_doc_id integer not null, participant_code varchar(12) null, "
        "constraint pk_di_header primary key (tranzit_doc_id), "
        "constraint fk_di_header_tranzit_docs foreign key (tranzit_doc_id) references tranzit_docs (tranzit_doc_id))"));
    ExecuteStatement(QStringLiteral(
        "create table if not exists clc_di_liability (id integer not null, tranzit_doc_id integer not null, "
        "depo_acc_code varchar(12) null, section_code varchar(17) null, pay_sum numeric(38,16) null, "
        "credit_sum numeric(38,16) null, constraint pk_di_liability primary key (id), "
        "constraint fk_di_liability_di_header foreign key (tranzit_doc_id) references clc_di_header (tranzit_doc_id))"));
    // PostgreSQL indexes primary keys but not the referencing side of a foreign key, so that side
    // gets its own index.
    ExecuteStatement(QStringLiteral("create index if not exists i_dilb_tranzit_doc_id on clc_di_liability (tranzit_doc_id)"));
    ExecuteStatement(QStringLiteral(
        "create table if not exists clc_basket_calc (doc_id integer not null, doc_id_deals_info integer null, "
        "order_desc_id integer null, doc_version_id integer null, constraint pk_basket_calc primary key (doc_id), "
        "constraint fk_basket_calc_doc foreign key (doc_id) references documents (doc_id), "
        "constraint fk_basket_calc_doc_di foreign key (doc_id_deals_info) references documents (doc_id), "
        "constraint fk_basket_calc_order_desc foreign key (order_desc_id) references order_descriptors (order_desc_id), "
        "constraint fk_basket_calc_doc_ver foreign key (doc_version_id) references doc_versions (doc_version_id))"));
    ExecuteStatement(QStringLiteral("create index if not exists i_bscl_order_desc_id on clc_basket_calc (order_desc_id)"));
    ExecuteStatement(QStringLiteral("create index if not exists i_bscl_doc_version_id on clc_basket_calc (doc_version_id)"));
    // Created last because it refers to both clc_basket_calc and clc_di_liability. A table that
    // exists already is skipped whole, constraints included, which is why the update path adds its
    // foreign key separately.
    ExecuteStatement(QStringLiteral(
        "create table if not exists clc_rmm_basket_liability (doc_id integer not null, link_di_liability integer not null, "
        "security_code varchar(12) not null, depo_acc_code varchar(12) not null, section_code varchar(17) not null, "
        "quantity numeric(38,16) null, price numeric(38,16) null, "
        "constraint fk_rmm_bl_basket_calc foreign key (doc_id) references clc_basket_calc (doc_id), "
        "constraint fk_rmm_bl_di_liability foreign key (link_di_liability) references clc_di_liability (id))"));
    ExecuteStatement(QStringLiteral("create index if not exists i_bslb_doc_id on clc_rmm_basket_liability (doc_id)"));
    ExecuteStatement(
        QStringLiteral("create index if not exists i_bslb_link_di_liability on clc_rmm_basket_liability (link_di_liability)"));
    installRoutines();
}

void UpdateDealLiabilities()
{
    // The obligations keep their rows and ids: the table is brought to its
    // shape in place instead of being copied out, dropped and filled again.
    ExecuteStatement(QStringLiteral("alter table clc_di_liability alter column id drop identity if exists"));
    // Follows the identity removal, since PostgreSQL refuses to drop a default on an identity
    // column. Without a default the statement changes nothing.
    ExecuteStatement(QStringLiteral("alter table clc_di_liability alter column id drop default"));
    ExecuteStatement(QStringLiteral("create index if not exists i_dilb_tranzit_doc_id on clc_di_liability (tranzit_doc_id)"));
    addConstraintUnlessPresent(QStringLiteral("clc_rmm_basket_liability"), QStringLiteral("fk_rmm_bl_di_liability"),
                               QStringLiteral("foreign key (link_di_liability) references clc_di_liability (id)"));
    // With a highest id of 41 the counter becomes 42; an empty table gives 1 through coalesce. For
    // a counter that exists, only counter_value is replaced; its date, caption and period stay.
    ExecuteStatement(QStringLiteral(
        "insert into s_counters (counter_id, counter_date, counter_value, system, caption, period) "
        "values ('di_liability_id', current_date, (select coalesce(max(id), 0) + 1 from clc_di_liability), 'N', "
        "'Нумератор сделок расчетного РЕПО', '3') "
        "on conflict (counter_id) do update set counter_value = excluded.counter_value"));
    installRoutines();
    // Nulls are filled first, because "set not null" below fails while one remains.
    ExecuteStatement(QStringLiteral("update tedics set ident_code = '' where ident_code is null"));
    RetypeColumn(QStringLiteral("tedics"), QStringLiteral("ident_code"), QStringLiteral("varchar(12)"));
    ExecuteStatement(QStringLiteral("alter table tedics alter column ident_code set not null"));
}
