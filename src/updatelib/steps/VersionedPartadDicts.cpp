/*
 * Rebuilds partad_dicts so that one dictionary code can stand once per schema type and version,
 * then makes the views over it again. The version column decides the path: without it the rows go
 * through a temporary table and come back multiplied, with it they are left alone. Views are
 * redone on both paths, and views of other steps that read them are saved as text, dropped and
 * restored around that. The caller must have a transaction open, because the temporary table is
 * dropped at commit and would otherwise vanish right after its own create statement.
 */
#include "updatelib/steps/VersionedPartadDicts.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace {

// Leaves out schema_type and version, which the conversion supplies itself. The list is also split
// on a comma and one space, so a new column must follow exactly that spacing, also where the
// literal breaks across lines.
const char kColumns_VersionedPartadDicts[] = "partad_dict_id, kvb_code, partad_code, display_value, partad_name, fixed_name, swift_code, "
                        "swift_name, input_swift, base_price, base_agreem, base_kvb_code, base_unique_ord, display_order, "
                        "in_use";

// Puts the alias before each column, so pd gives "pd.partad_dict_id, pd.kvb_code, ...". The
// conversion joins a second table, where a bare name could be ambiguous.
QString prefixed_VersionedPartadDicts(const QString& alias)
{
    QString out;
    for (const QString& column : QString::fromLatin1(kColumns_VersionedPartadDicts).split(QStringLiteral(", ")))
        out += (out.isEmpty() ? QString() : QStringLiteral(", ")) + alias + QLatin1Char('.') + column;
    return out;
}

// With two PARTAD versions in xml_schemas, a PARTAD row in use with code EOCC becomes two rows,
// and one with another code becomes three, the third for PARTAD_RCI. TAXS gets that extra row only
// from its PARTAD_RCI source. The versions must be registered beforehand, since the first half of
// the union yields nothing without them.
void convertRows()
{
    const QString columns = QString::fromLatin1(kColumns_VersionedPartadDicts);
    // The pg_temp prefix limits the drop to this session's temporary table; a permanent table of
    // the same name is not touched.
    ExecuteStatement(QStringLiteral("drop table if exists pg_temp.tmp_partad_dict"));
    // Every PARTAD row once per PARTAD schema version, then the rows that the
    // collective-investment format uses.
    ExecuteStatement(QStringLiteral(
        "create temporary table tmp_partad_dict on commit drop as "
        "select %1, xs.schema_type::text as schema_type, xs.version::text as version from partad_dicts pd "
        "join xml_schemas xs on xs.schema_type = 'PARTAD' and xs.version is not null where pd.schema_type = 'PARTAD' "
        "union all "
        "select %1, 'PARTAD_RCI', 'FRCI_08_02' from partad_dicts pd where pd.in_use = 'Y' and pd.partad_code <> 'EOCC' "
        "and (pd.partad_dict_id <> 'TAXS' or pd.partad_dict_id = 'TAXS' and pd.schema_type = 'PARTAD_RCI')")
                         .arg(prefixed_VersionedPartadDicts(QStringLiteral("pd"))));
    // The table must be empty here: the server refuses to add a NOT NULL column without a default
    // to a table that has rows.
    ExecuteStatement(QStringLiteral("delete from partad_dicts"));
    ExecuteStatement(QStringLiteral("alter table partad_dicts add column version varchar(12) not null"));
    ExecuteStatement(QStringLiteral("alter table partad_dicts alter column schema_type set not null, "
                                    "alter column schema_type set default 'PARTAD'"));
    // The key's name is whatever the table was made with.
    ExecuteStatement(QStringLiteral(
        "do $$ declare k text; begin select c.conname into k from pg_constraint c where c.conrelid = 'partad_dicts'::regclass "
        "and c.contype = 'p'; if k is not null then execute format('alter table partad_dicts drop constraint %I', k); "
        "end if; end $$"));
    // A table has one primary key at most, so the old one is dropped just before. Schema type and
    // version join the key because the same dictionary and code now repeat across versions.
    ExecuteStatement(QStringLiteral("alter table partad_dicts add constraint pk_partad_dicts primary key "
                                    "(partad_dict_id, kvb_code, schema_type, version)"));
    // The insert below is held to this key, so PARTAD and PARTAD_RCI must both be in
    // xml_schema_types. Its "on conflict do nothing" passes over duplicates, not a missing parent.
    if (!ConstraintExists(QStringLiteral("partad_dicts"), QStringLiteral("fk_partad_dicts_xml_schema_types")))
        ExecuteStatement(QStringLiteral("alter table partad_dicts add constraint fk_partad_dicts_xml_schema_types "
                                        "foreign key (schema_type) references xml_schema_types (schema_type)"));
    // A row that both conversions give under the same key goes in once.
    ExecuteStatement(QStringLiteral("insert into partad_dicts (%1, schema_type, version) select %1, schema_type, version "
                                    "from tmp_partad_dict on conflict do nothing")
                         .arg(columns));
    ExecuteStatement(QStringLiteral("drop table tmp_partad_dict"));
}

// The order matters for the drops: the union and join views read v_partad_dicts and
// v_partad_dicts_rci, so they stand before them.
const char* const kViews[] = {"v_partad_dicts_union", "v_partad_dicts_join", "v_partad_dicts_version", "v_partad_dicts_rci",
                              "v_partad_dicts"};

// Views of other steps built on the five views (v_partad_dict_indv ...): their
// drop and create statements, deepest last in the creates. They are taken away
// while the five are made again and then made as they were, over the same
// columns.
void dependentViews(QStringList& drops, QStringList& creates)
{
    QStringList names;
    for (const char* view : kViews)
        names << QStringLiteral("'%1'").arg(QLatin1String(view));
    // The walk leaves out a view's dependency on itself, which would otherwise raise the level
    // without end. The five views are followed but not returned, as their texts are fixed below. A
    // view over v_partad_dicts_union is reached at level 1 directly and at level 2 through
    // v_partad_dicts; the highest level counts, so it sorts after everything it reads.
    QSqlQuery& q = OpenQuery(QStringLiteral(
        "with recursive dependents (oid, lvl) as ("
        " select r.ev_class, 1 from pg_depend d join pg_rewrite r on r.oid = d.objid"
        " where d.classid = 'pg_rewrite'::regclass and d.refclassid = 'pg_class'::regclass and r.ev_class <> d.refobjid"
        " and d.refobjid in (select c.oid from pg_class c where c.relnamespace = current_schema()::regnamespace"
        " and c.relname in (%1))"
        " union"
        " select r.ev_class, dep.lvl + 1 from dependents dep join pg_depend d on d.refobjid = dep.oid"
        " and d.refclassid = 'pg_class'::regclass join pg_rewrite r on r.oid = d.objid"
        " where d.classid = 'pg_rewrite'::regclass and r.ev_class <> dep.oid)"
        " select 'drop view ' || quote_ident(n.nspname) || '.' || quote_ident(c.relname),"
        " 'create view ' || quote_ident(n.nspname) || '.' || quote_ident(c.relname) || ' as '"
        " || regexp_replace(pg_get_viewdef(c.oid), ';\\s*$', '')"
        " from dependents dep join pg_class c on c.oid = dep.oid join pg_namespace n on n.oid = c.relnamespace"
        " where c.relkind = 'v' and not (n.oid = current_schema()::regnamespace and c.relname in (%1))"
        " group by c.oid, c.relname, n.nspname order by max(dep.lvl)")
                                 .arg(names.join(QStringLiteral(", "))));
    while (q.next()) {
        // Rows come shallowest first. Prepending turns the drops round, so for A and then B built
        // on A the drops are B, A and the creates A, B.
        drops.prepend(q.value(0).toString());
        creates.append(q.value(1).toString());
    }
    CloseQuery();
}

void recreateViews()
{
    QStringList drops, creates;
    // Must come before the first drop, since the definitions can be read only while the views
    // exist.
    dependentViews(drops, creates);
    for (const QString& drop : drops)
        ExecuteStatement(drop);
    for (const char* view : kViews)
        ExecuteStatement(QStringLiteral("drop view if exists %1").arg(QLatin1String(view)));
    // PostgreSQL fixes the columns of "select *" when a view is created, so a view made before the
    // version column was added would not show it. That is why the views are made again and not
    // left standing.
    ExecuteStatement(QStringLiteral("create view v_partad_dicts as select * from partad_dicts where in_use = 'Y' and "
                                    "schema_type = 'PARTAD' and version = 'FRD_11_01'"));
    ExecuteStatement(QStringLiteral("create view v_partad_dicts_rci as select * from partad_dicts where in_use = 'Y' and "
                                    "schema_type = 'PARTAD_RCI' and version = 'FRCI_08_02'"));
    // PARTAD rows win: a row of the other format is added only when its dictionary and code have
    // no PARTAD row. The empty dict_desc is cast so that both halves have the same column type.
    ExecuteStatement(QStringLiteral(
        "create view v_partad_dicts_union as select pd.*, cast(null as varchar(255)) as dict_desc from v_partad_dicts pd "
        "union all select rci.*, xst.dict_desc::varchar(255) from v_partad_dicts_rci rci left join xml_schema_types xst on "
        "xst.schema_type = rci.schema_type where not exists (select 1 from v_partad_dicts pd where pd.partad_dict_id = "
        "rci.partad_dict_id and pd.kvb_code = rci.kvb_code)"));
    ExecuteStatement(QStringLiteral(
        "create view v_partad_dicts_join as select pd.* from v_partad_dicts pd where exists (select 1 from "
        "v_partad_dicts_rci rci where rci.partad_dict_id = pd.partad_dict_id and rci.kvb_code = pd.kvb_code)"));
    ExecuteStatement(QStringLiteral("create view v_partad_dicts_version as select * from partad_dicts where in_use = 'Y'"));
    for (const QString& create : creates)
        ExecuteStatement(create);
}

} // namespace

void VersionPartadDicts()
{
    // Comes before the conversion because partad_name is in the column list that is copied.
    AddColumn(QStringLiteral("partad_dicts"), QStringLiteral("partad_name varchar(255)"));
    // A second conversion would multiply rows that are already versioned, so the column serves as
    // the mark that it has been done.
    if (!ColumnExists(QStringLiteral("partad_dicts"), QStringLiteral("version")))
        convertRows();
    else
        LogLine(QStringLiteral("Таблица partad_dicts уже хранит версии справочников: строки оставлены как есть."));
    recreateViews();
    if (!ColumnExists(QStringLiteral("xml_schemas"), QStringLiteral("isactive")))
        ExecuteStatement(QStringLiteral("alter table xml_schemas add column isactive varchar(1) not null default 'Y', "
                                        "add constraint chk_xs_isactive check (isactive in ('Y', 'N'))"));
}
