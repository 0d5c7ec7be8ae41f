/*
 * Replaces a view in a fixed order: read the definitions of the views above it, drop those from
 * the top down, drop the view, create it, and create the others from the bottom up. Both functions
 * end in the same path; the second only adds the demand that the view be there. The texts are held
 * in memory alone, so a failure halfway needs the caller's transaction to bring the views back.
 */
#include "updatelib/steps/ViewRebuild.h"

#include "core/Exceptions.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

#include <QStringList>

void RebuildView(const QString& view, const QString& createText, bool plain)
{
    QStringList drops, creates;
    // The catalog query casts the name to regclass, which raises an error for an unknown view, so
    // it is asked only when the view exists. Otherwise both lists stay empty and only the create
    // runs.
    if (ViewExists(view)) {
        CloseQuery();
        // Read once planned: the views built on the view, deepest last, each
        // with its drop and its create text.
        const TCatalogRows views = ReadPreparedCatalog(
            "zelt_probe_views_on_view",
            "with recursive dependents (oid, lvl) as ("
            " select r.ev_class, 1 from pg_depend d join pg_rewrite r on r.oid = d.objid"
            " where d.classid = 'pg_rewrite'::regclass and d.refclassid = 'pg_class'::regclass"
            " and d.refobjid = $1::text::regclass and r.ev_class <> $1::text::regclass"
            " union"
            " select r.ev_class, dep.lvl + 1 from dependents dep join pg_depend d on d.refobjid = dep.oid"
            " and d.refclassid = 'pg_class'::regclass join pg_rewrite r on r.oid = d.objid"
            " where d.classid = 'pg_rewrite'::regclass and r.ev_class <> dep.oid),"
            " views as (select c.oid, c.relowner, c.relacl, quote_ident(n.nspname) || '.' || quote_ident(c.relname) as qname,"
            " max(dep.lvl) as lvl from dependents dep join pg_class c on c.oid = dep.oid"
            " join pg_namespace n on n.oid = c.relnamespace where c.relkind = 'v' group by c.oid, n.nspname)"
            " select 'drop view ' || v.qname,"
            " 'create view ' || v.qname || ' as ' || regexp_replace(pg_get_viewdef(v.oid), ';\\s*$', '')"
            " || case when pg_get_userbyid(v.relowner) <> current_user"
            " then '; alter view ' || v.qname || ' owner to ' || quote_ident(pg_get_userbyid(v.relowner)) else '' end"
            " || coalesce((select '; ' || string_agg(format('grant %s on %s to %s', a.privilege_type, v.qname,"
            " case when a.grantee = 0 then 'public' else quote_ident(pg_get_userbyid(a.grantee)) end), '; ')"
            " from aclexplode(v.relacl) a where a.grantee <> v.relowner), '')"
            " from views v order by v.lvl",
            {view});
        // A create text may hold several statements joined by semicolons: the view, then its owner
        // if that is another user, then a grant for each right given to others.
        for (const QStringList& dependent : views) {
            drops.prepend(dependent.at(0));
            creates.append(dependent.at(1));
        }
        for (const QString& drop : drops)
            ExecuteStatement(drop);
        // Has no cascade: an object that is not in the drop list and still depends on the view
        // stops the step here.
        ExecuteStatement(QStringLiteral("drop view %1").arg(view));
    }
    if (plain)
        ExecuteStatement(createText);
    else
        ExecuteIfNotExists(createText);
    for (const QString& create : creates)
        ExecuteStatement(create);
}

void ReplaceViewKeepingDependents(const QString& view, const QString& createSql, bool mustExist)
{
    const bool exists = ViewExists(view);
    CloseQuery();
    // The test stands before RebuildView because that function accepts a missing view and would
    // simply create it.
    if (!exists && mustExist)
        throw Exception(QStringLiteral("Не найдено представление %1").arg(view));
    RebuildView(view, createSql, true);
}
