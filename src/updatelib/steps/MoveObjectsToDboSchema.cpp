/*
 * Finds tables, views, functions and procedures outside current_schema() in the PostgreSQL
 * catalogs, then moves them in or, for certain duplicates, drops them. One query text,
 * kForeignObjects, serves both the count that decides whether there is work and the loop that does
 * it, so both use the same idea of a foreign object. It codes ordinary and partitioned tables
 * alike as u, and in_target compares name and kind only. In 'pg!_%' the ! makes the underscore
 * literal, which shuts out pg_catalog and the toast and temporary schemas; a pg_depend row of type
 * e marks a member of an extension.
 */
#include "MoveObjectsToDboSchema.h"

#include "updatelib/UpdateContext.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// The objects outside the own schema, with their kind as the old catalog coded
// it (fn, p, u, v) and whether the own schema has one of that name and kind.
const char kForeignObjects[] =
    "select n.nspname as schema_name, c.relname as obj_name, "
    "case when c.relkind = 'v' then 'v' else 'u' end as kind, c.oid as obj_oid, "
    "exists (select 1 from pg_class t where t.relnamespace = current_schema()::regnamespace and t.relname = c.relname "
    "and t.relkind in ('r', 'p', 'v') and (t.relkind = 'v') = (c.relkind = 'v')) as in_target "
    "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
    "where c.relkind in ('r', 'p', 'v') and n.nspname <> current_schema() and n.nspname <> 'information_schema' "
    "and n.nspname not like 'pg!_%' escape '!' and c.relname <> 'sp_addextendedproc' "
    "and not exists (select 1 from pg_depend d where d.classid = 'pg_class'::regclass and d.objid = c.oid "
    "and d.deptype = 'e') "
    "union all "
    "select n.nspname, p.proname, case when p.prokind = 'p' then 'p' else 'fn' end, p.oid, "
    "exists (select 1 from pg_proc t where t.pronamespace = current_schema()::regnamespace and t.proname = p.proname "
    "and t.prokind in ('f', 'p') and (t.prokind = 'p') = (p.prokind = 'p')) "
    "from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
    "where p.prokind in ('f', 'p') and n.nspname <> current_schema() and n.nspname <> 'information_schema' "
    "and n.nspname not like 'pg!_%' escape '!' and p.proname <> 'sp_addextendedproc' "
    "and not exists (select 1 from pg_depend d where d.classid = 'pg_proc'::regclass and d.objid = p.oid "
    "and d.deptype = 'e')";

} // namespace

// Works in two phases, a count that only reads and then a single DO block. The check of rights
// sits inside the block, so a database with nothing to move never reaches it.
void MoveObjectsToDboSchema()
{
    // The parentheses and the alias o turn the union of the pg_class and pg_proc halves into one
    // derived table, so relations and routines are counted together: two stray tables and one
    // function give 3.
    QSqlQuery& q = OpenQuery(QStringLiteral("select count(*) from (%1) o").arg(QLatin1String(kForeignObjects)));
    // The count is copied out before CloseQuery, because q is only a reference to a query held
    // elsewhere.
    const int pending = q.first() ? q.value(0).toInt() : 0;
    CloseQuery();
    if (pending == 0) {
        LogLine(QStringLiteral("Все таблицы, представления, процедуры и функции уже лежат в схеме базы данных: "
                               "переносить нечего."));
        return;
    }
    // A DO block takes no parameters, so the query is pasted in as %1, in parentheses so that the
    // order by covers both halves: fn, p, u, then v. Drops are tested first; a table outside the
    // six names falls to the last branch, where set schema fails on a taken name, and an error
    // undoes the whole block. Routines are found by oid through regprocedure, which prints the
    // argument types and follows the move, so the owner statement still reaches them. Views and
    // tables are found by name, so their owner statement must use target.
    ExecuteStatement(QStringLiteral(
                         "do $move$\n"
                         "declare\n"
                         "  r record;\n"
                         "  target name := current_schema();\n"
                         "  new_owner name;\n"
                         "begin\n"
                         "  if not (pg_has_role(current_user, (select datdba from pg_database where datname = "
                         "current_database()), 'MEMBER') or exists (select 1 from pg_roles where rolname = current_user "
                         "and rolsuper)) then\n"
                         "    raise exception 'Для выполнения данного скрипта необходима наличие у пользователя роли "
                         "db_owner';\n"
                         "  end if;\n"
                         "  select case when n.nspowner = 'pg_database_owner'::regrole then d.datdba::regrole::name "
                         "else n.nspowner::regrole::name end into new_owner from pg_namespace n, pg_database d "
                         "where n.nspname = target and d.datname = current_database();\n"
                         "  for r in %1 order by kind, schema_name, obj_name loop\n"
                         "    if r.in_target and r.kind = 'p' then\n"
                         "      execute 'drop procedure ' || r.obj_oid::regprocedure::text;\n"
                         "    elsif r.in_target and r.kind = 'fn' then\n"
                         "      execute 'drop function ' || r.obj_oid::regprocedure::text;\n"
                         "    elsif r.in_target and r.kind = 'v' then\n"
                         "      execute format('drop view %I.%I', r.schema_name, r.obj_name);\n"
                         "    elsif r.in_target and r.kind = 'u' and r.obj_name in ('iso_ident_verification_request', "
                         "'iso_ident_verif_request_report', 'iso_ident_verif_related_orders', 'order35_add_param', "
                         "'order35_add_param_values', 'order35_36_add_info') then\n"
                         "      execute format('drop table %I.%I', r.schema_name, r.obj_name);\n"
                         "    elsif r.kind = 'p' then\n"
                         "      execute format('alter procedure %s set schema %I', r.obj_oid::regprocedure, target);\n"
                         "      execute format('alter procedure %s owner to %I', r.obj_oid::regprocedure, new_owner);\n"
                         "    elsif r.kind = 'fn' then\n"
                         "      execute format('alter function %s set schema %I', r.obj_oid::regprocedure, target);\n"
                         "      execute format('alter function %s owner to %I', r.obj_oid::regprocedure, new_owner);\n"
                         "    elsif r.kind = 'v' then\n"
                         "      execute format('alter view %I.%I set schema %I', r.schema_name, r.obj_name, target);\n"
                         "      execute format('alter view %I.%I owner to %I', target, r.obj_name, new_owner);\n"
                         "    else\n"
                         "      execute format('alter table %I.%I set schema %I', r.schema_name, r.obj_name, target);\n"
                         "      execute format('alter table %I.%I owner to %I', target, r.obj_name, new_owner);\n"
                         "    end if;\n"
                         "  end loop;\n"
                         "end\n"
                         "$move$")
                         .arg(QStringLiteral("(") + QLatin1String(kForeignObjects) + QStringLiteral(")")));
}
