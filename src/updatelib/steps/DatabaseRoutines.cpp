/*
 * Replaces routines and views by name, using the PostgreSQL catalog to find every signature of a
 * routine and a drop with a new create where a view cannot be changed in place.
 */
#include "updatelib/steps/DatabaseRoutines.h"

#include "core/Exceptions.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"

#include <QSqlQuery>
#include <QStringList>

void DropRoutines(const QString& name)
{
    // The statements are collected first and run after the query is closed. The regprocedure text
    // carries the argument types, so f(integer) and f(text) give two separate drops.
    QStringList drops;
    QSqlQuery& q = OpenQuery(QStringLiteral("select case p.prokind when 'p' then 'procedure' else 'function' end, "
                                            "p.oid::regprocedure::text from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
                                            "where n.nspname = current_schema() and p.proname = lower(%1) "
                                            "order by p.oid")
                                 .arg(StepLiteral(name)));
    while (q.next())
        drops << QStringLiteral("drop %1 %2").arg(q.value(0).toString(), q.value(1).toString());
    CloseQuery();
    for (const QString& drop : drops)
        ExecuteStatement(drop);
}

void ReplaceView(const QString& name, const QString& select)
{
    const TExactStatements exact;
    try {
        ExecuteStatement(QStringLiteral("create or replace view %1 as %2").arg(name, select));
        return;
    } catch (const Exception&) {
        // The columns changed: the statement's savepoint undid it; the view is made anew.
    }
    // Without "cascade" the server refuses this drop while another view depends on the old one,
    // and that error reaches the caller.
    ExecuteStatement(QStringLiteral("drop view if exists %1").arg(name));
    ExecuteStatement(QStringLiteral("create view %1 as %2").arg(name, select));
}
