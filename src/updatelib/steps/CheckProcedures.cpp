#include "CheckProcedures.h"

#include "updatelib/UpdateContext.h"

namespace {

// What tells whether the schema probes are still as the script left them:
// the catalog rows of every routine of their names (a row changed by any
// statement is a new row, with another transaction or place), their comments,
// security labels, what depends on them and their membership of extensions,
// and what the script takes from the session and the database when it makes
// them (the database, the owner, the schema, the default privileges).
const char kProbeRoutinesMarkSql[] =
    "select concat_ws(E'\\n', current_database(), current_user, current_schema(),"
    " (select string_agg(concat_ws(' ', a.oid, a.xmin, a.ctid), ',' order by a.oid) from pg_default_acl a),"
    " (select string_agg(concat_ws(' ', p.oid, p.xmin, p.ctid,"
    " (select count(*) from pg_depend d where d.refclassid = 'pg_proc'::regclass and d.refobjid = p.oid),"
    " (select count(*) from pg_depend d where d.classid = 'pg_proc'::regclass and d.objid = p.oid and d.deptype = 'e'),"
    " (select count(*) from pg_seclabel l where l.classoid = 'pg_proc'::regclass and l.objoid = p.oid),"
    " quote_nullable((select c.description from pg_description c"
    " where c.classoid = 'pg_proc'::regclass and c.objoid = p.oid and c.objsubid = 0))), ',' order by p.oid)"
    " from pg_proc p where p.proname in ('f_get_server_major_version', 'p_column_exists', 'p_index_exists',"
    " 'f_column_exists', 'p_drop_column_stat', 'p_drop_column_default_constraint')))";

QString probeRoutinesMark()
{
    return ReadPreparedCatalog("zelt_probe_routines_mark", kProbeRoutinesMarkSql, {}).front().at(0);
}

} // namespace

void RunCheckProcedureScript()
{
    // The script drops and makes the probes again: where they are still the
    // very ones it made last in this program, nothing would change.
    static QString lastMade;
    if (!lastMade.isEmpty() && probeRoutinesMark() == lastMade)
        return;
    lastMade.clear();
    RunUpdateScript(QStringLiteral("CREATE_CHECK_PROCEDURE"));
    lastMade = probeRoutinesMark();
}

void RunUpdateScript(const QString& name)
{
    ExecuteScript(LoadScriptResource(QStringLiteral("scripts/") + name));
}
