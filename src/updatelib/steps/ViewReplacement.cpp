/*
 * Saves the definitions of the views built on a view, lets one cascading drop remove them together
 * with it, and makes all of them again around the new text. The definitions exist only in memory
 * between the drop and the last create, so the work belongs inside an open transaction.
 */
#include "updatelib/steps/ViewReplacement.h"

#include "core/Exceptions.h"
#include "updatelib/SqlNames.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

#include <QSqlQuery>
#include <QStringList>

void ReplaceViewKeepingDependents(const QString& view, const QString& createSql, bool mustExist)
{
    if (!ViewExists(view)) {
        CloseQuery();
        if (mustExist)
            throw Exception(QStringLiteral("Не найдено представление %1").arg(view));
        // Nothing can be built on a view that does not exist, so the create alone is enough.
        ExecuteStatement(createSql);
        return;
    }
    CloseQuery();
    // Dependents by depth: a view is made again only after every view it reads.
    QSqlQuery& q = OpenQuery(QStringLiteral(
        "with recursive dependents (oid, lvl) as ("
        " select r.ev_class, 1 from pg_depend d join pg_rewrite r on r.oid = d.objid"
        " where d.classid = 'pg_rewrite'::regclass and d.refclassid = 'pg_class'::regclass"
        " and d.refobjid = to_regclass(%1) and r.ev_class <> d.refobjid"
        " union"
        " select r.ev_class, dep.lvl + 1 from dependents dep join pg_depend d on d.refobjid = dep.oid"
        " and d.refclassid = 'pg_class'::regclass join pg_rewrite r on r.oid = d.objid"
        " where d.classid = 'pg_rewrite'::regclass and r.ev_class <> dep.oid)"
        " select 'create view ' || quote_ident(n.nspname) || '.' || quote_ident(c.relname) || ' as '"
        " || regexp_replace(pg_get_viewdef(c.oid), ';\\s*$', '')"
        " from (select oid, max(lvl) as lvl from dependents group by oid) dep"
        " join pg_class c on c.oid = dep.oid join pg_namespace n on n.oid = c.relnamespace"
        " where c.relkind = 'v' order by dep.lvl")
                                 .arg(SqlLiteral(view)));
    // If B reads the view and C reads both the view and B, C is found at levels 1 and 2. The
    // highest is used, so the list holds B and then C.
    QStringList creates;
    while (q.next())
        creates.append(q.value(0).toString());
    CloseQuery();
    // The list must be complete before this line, because the cascade removes the dependents and
    // their stored definitions with them.
    ExecuteStatement(QStringLiteral("drop view %1 cascade").arg(view));
    ExecuteStatement(createSql);
    for (const QString& create : creates)
        ExecuteStatement(create);
}
