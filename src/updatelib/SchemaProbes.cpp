#include "updatelib/SchemaProbes.h"

#include "updatelib/AddedColumn.h"

#include "updatelib/ColumnCatalogCache.h"
#include "updatelib/SqlNames.h"
#include "updatelib/UpdateContext.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstring>
#include <functional>
#include <set>

namespace {

using ColumnInfo = TCatalogColumn;

// Reads the catalog with a prepared query; on failure writes "[Ошибка]
// <what> (<error>)" (nothing when what is null) and raises again.
TCatalogRows readProbe(const char* name, const char* sql, const QStringList& values, const char* what)
{
    try {
        return ReadPreparedCatalog(name, sql, values);
    } catch (const EUpdateSqlError& e) {
        if (what)
            LogLine(QStringLiteral("[Ошибка] %1 (%2)").arg(QString::fromUtf8(what), e.message()));
        throw;
    }
}

const char kColumnProbeFailed[] = "Ошибка при определении существования поля.";

// Lower case as the server makes it, where that is certain: for names in plain
// ASCII. Other names are looked up by the server itself.
bool lowersLikeServer(const QString& name)
{
    for (const QChar ch : name)
        if (ch.unicode() > 0x7f)
            return false;
    return true;
}

// The relation an unquoted name finds on the search path, with its columns:
// no row when it finds none, one row without a column when it has none. Here
// and below the name is looked up in a subquery: given the relation itself
// (none at all for a missing one) the server would plan the query afresh for
// every name instead of once.
#define ZELT_RELATION_COLUMNS \
    "select c.relkind, lower(a.attname), a.attname, case when t.typtype = 'd' then bt.typname else t.typname end, " \
    "case when t.typtype = 'd' then t.typtypmod else a.atttypmod end, a.attnum, c.relpersistence = 't'"
#define ZELT_RELATION_ROWS \
    " left join (pg_attribute a join pg_type t on t.oid = a.atttypid left join pg_type bt on bt.oid = t.typbasetype)" \
    " on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped" \
    " where c.oid = (select to_regclass($1::text)) order by a.attnum"
const char kRelationSql[] = ZELT_RELATION_COLUMNS " from pg_class c" ZELT_RELATION_ROWS;

// kRelationSql with, behind each column, whether rules of other relations
// (views) use it: for a relation about to have a column retyped.
const char kRelationWithViewUseSql[] =
    ZELT_RELATION_COLUMNS ", a.attnum = any (u.used) from pg_class c cross join lateral ("
    "select array_agg(d.refobjsubid) as used from pg_depend d join pg_rewrite r on r.oid = d.objid"
    " where d.classid = 'pg_rewrite'::regclass and d.refclassid = 'pg_class'::regclass"
    " and d.refobjid = c.oid and r.ev_class <> c.oid) u" ZELT_RELATION_ROWS;

// The declared length of a character type from its type modifier.
int lengthOf(const QString& typeName, int typeMod)
{
    const bool character = typeName == QLatin1String("varchar") || typeName == QLatin1String("bpchar");
    return character && typeMod >= 4 ? typeMod - 4 : 0;
}

// The relation and its columns, read in one query unless they are kept
// (ColumnCatalogCache); what = the protocol's words when the query fails
// (nothing is written when null). With viewUse, which columns views use is
// read along when the relation is not kept. A name that finds no relation is
// not kept (what a statement makes under it, an index or a sequence too, is
// found next time), nor is a temporary relation (a commit may drop it).
TCatalogRelation& relationOf(const QString& table, const char* what, bool viewUse = false)
{
    if (TCatalogRelation* known = KeptRelation(table))
        return *known;
    const TCatalogRows rows = viewUse ? readProbe("zelt_probe_relation_use", kRelationWithViewUseSql, {table}, what)
                                      : readProbe("zelt_probe_relation", kRelationSql, {table}, what);
    TCatalogRelation relation;
    if (viewUse)
        relation.usedByViews.emplace();
    bool temporary = false;
    for (const QStringList& row : rows) {
        relation.kind = row.at(0).isEmpty() ? '?' : row.at(0).at(0).toLatin1();
        temporary = row.at(6) == QLatin1String("t");
        if (row.at(1).isNull())
            continue;
        ColumnInfo info;
        info.name = row.at(2);
        info.typeName = row.at(3);
        info.length = lengthOf(info.typeName, row.at(4).toInt());
        info.number = row.at(5).toInt();
        if (viewUse && row.at(7) == QLatin1String("t"))
            relation.usedByViews->insert(info.number);
        // Of two names that differ in case only, the first one answers, as the server's first row would.
        const auto [at, added] = relation.columns.emplace(row.at(1), info);
        if (!added)
            at->second.twin = true;
    }
    if (relation.kind == 0 || temporary) {
        static TCatalogRelation passing;
        passing = std::move(relation);
        return passing;
    }
    return KeepRelation(table, std::move(relation));
}

bool hasKind(const QString& name, const char* kinds, const char* what)
{
    const char kind = relationOf(name, what).kind;
    return kind != 0 && std::strchr(kinds, kind) != nullptr;
}

ColumnInfo columnInfo(const QString& table, const QString& column)
{
    if (lowersLikeServer(column)) {
        const TCatalogColumns& columns = relationOf(table, nullptr).columns;
        const auto found = columns.find(column.toLower());
        if (found == columns.end())
            throw Exception(QStringLiteral("Не найдено поле %1.%2").arg(table, column));
        return found->second;
    }
    const TCatalogRows rows = ReadPreparedCatalog(
        "zelt_probe_column",
        "select a.attname, case when t.typtype = 'd' then bt.typname else t.typname end, "
        "case when t.typtype = 'd' then t.typtypmod else a.atttypmod end "
        "from pg_attribute a join pg_type t on t.oid = a.atttypid left join pg_type bt on bt.oid = t.typbasetype "
        "where a.attrelid = (select to_regclass($1::text)) and a.attnum > 0 and not a.attisdropped "
        "and lower(a.attname) = lower($2::text)",
        {table, column});
    if (rows.empty())
        throw Exception(QStringLiteral("Не найдено поле %1.%2").arg(table, column));
    ColumnInfo info;
    info.name = rows.front().at(0);
    info.typeName = rows.front().at(1);
    info.length = lengthOf(info.typeName, rows.front().at(2).toInt());
    return info;
}

TColumnDataType dataTypeOf(const ColumnInfo& info)
{
    const QString& t = info.typeName;
    if (t == QLatin1String("int2"))
        return cdtSmallInt;
    if (t == QLatin1String("int4"))
        return cdtInteger;
    if (t == QLatin1String("int8"))
        return cdtLargeInt;
    if (t == QLatin1String("bool"))
        return cdtBoolean;
    if (t == QLatin1String("bpchar") || t == QLatin1String("citext"))
        return cdtString;
    if (t == QLatin1String("varchar"))
        return info.length > 0 ? cdtString : cdtMemo;
    if (t == QLatin1String("text"))
        return cdtMemo;
    if (t == QLatin1String("float4") || t == QLatin1String("float8"))
        return cdtFloat;
    if (t == QLatin1String("numeric"))
        return cdtBCD;
    if (t == QLatin1String("date"))
        return cdtDate;
    if (t == QLatin1String("time") || t == QLatin1String("timetz"))
        return cdtTime;
    if (t == QLatin1String("timestamp") || t == QLatin1String("timestamptz"))
        return cdtDateTime;
    if (t == QLatin1String("bytea"))
        return cdtBlob;
    if (t == QLatin1String("uuid"))
        return cdtGuid;
    return cdtOther;
}

// Runs work in the open transaction, or in one of its own when there is none,
// so that what it drops and recreates never stays half done.
template <class Work>
void inOneTransaction(Work work)
{
    if (InUpdateTransaction()) {
        work();
        return;
    }
    BeginUpdateTransaction();
    try {
        work();
    } catch (...) {
        RollbackUpdateTransaction();
        throw;
    }
    CommitUpdateTransaction();
}

// The relation's column numbers that rules of other relations use.
const char kUsedColumnsSql[] =
    "select d.refobjsubid from pg_depend d join pg_rewrite r on r.oid = d.objid"
    " where d.classid = 'pg_rewrite'::regclass and d.refclassid = 'pg_class'::regclass"
    " and d.refobjid = (select to_regclass($1::text)) and r.ev_class <> d.refobjid";

// The column ($2) of the relation ($1) as a subquery finds it: it fails when
// two columns' names are the same in lower case.
#define ZELT_COLUMN_NUMBER \
    "(select attnum from pg_attribute where attrelid = (select to_regclass($1::text)) and attnum > 0" \
    " and not attisdropped and lower(attname) = lower($2::text))"

// True when a rule of another relation (a view) uses the column: from what is
// kept of the relation where its name is certain, else from the server.
bool usedByViews(const QString& table, const QString& column)
{
    if (lowersLikeServer(column)) {
        const TCatalogColumns& columns = relationOf(table, nullptr, true).columns;
        const auto found = columns.find(column.toLower());
        if (found == columns.end())
            return false;
        // A column added since the columns were read: no view can use it yet.
        const int number = found->second.number;
        if (!found->second.twin && number == 0)
            return false;
        if (!found->second.twin) {
            TCatalogRelation* relation = KeptRelation(table);
            if (relation && !relation->usedByViews) {
                std::set<int> used;
                for (const QStringList& row : ReadPreparedCatalog("zelt_probe_used_columns", kUsedColumnsSql, {table}))
                    used.insert(row.at(0).toInt());
                relation = KeptRelation(table);
                if (relation)
                    relation->usedByViews = std::move(used);
            }
            if (relation && relation->usedByViews)
                return relation->usedByViews->count(number) > 0;
        }
    }
    return !ReadPreparedCatalog("zelt_probe_column_used",
                                "select 1 from pg_depend d join pg_rewrite r on r.oid = d.objid"
                                " where d.classid = 'pg_rewrite'::regclass and d.refclassid = 'pg_class'::regclass"
                                " and d.refobjid = (select to_regclass($1::text)) and d.refobjsubid = " ZELT_COLUMN_NUMBER
                                " and r.ev_class <> (select to_regclass($1::text)) limit 1",
                                {table, column})
                .empty();
}

// The views that use the columns the condition names (on d.refobjsubid) and
// those built on them, each with whether it can be moved (a plain view without
// triggers or rules of its own), its drop and its create text, deepest last.
#define ZELT_DEPENDENT_VIEWS(usedColumns) \
    "with recursive dependents (oid, lvl) as (" \
    " select r.ev_class, 1 from pg_depend d join pg_rewrite r on r.oid = d.objid" \
    " where d.classid = 'pg_rewrite'::regclass and d.refclassid = 'pg_class'::regclass and d.refobjid = (select to_regclass($1::text))" \
    " and " usedColumns " and r.ev_class <> (select to_regclass($1::text))" \
    " union" \
    " select r.ev_class, dep.lvl + 1 from dependents dep join pg_depend d on d.refobjid = dep.oid" \
    " and d.refclassid = 'pg_class'::regclass join pg_rewrite r on r.oid = d.objid" \
    " where d.classid = 'pg_rewrite'::regclass and r.ev_class <> dep.oid)," \
    " views as (select c.*, quote_ident(n.nspname) || '.' || quote_ident(c.relname) as qname, max(dep.lvl) as lvl" \
    " from dependents dep join pg_class c on c.oid = dep.oid join pg_namespace n on n.oid = c.relnamespace" \
    " group by c.oid, n.nspname)" \
    " select v.lvl, v.relkind = 'v' and not exists (select 1 from pg_trigger t where t.tgrelid = v.oid)" \
    " and not exists (select 1 from pg_rewrite rr where rr.ev_class = v.oid and rr.rulename <> '_RETURN')," \
    " 'drop view ' || v.qname," \
    " 'create view ' || v.qname" \
    " || coalesce(' with (' || array_to_string(v.reloptions, ', ') || ')', '')" \
    " || ' as ' || regexp_replace(pg_get_viewdef(v.oid), ';\\s*$', '')" \
    " || coalesce('; comment on view ' || v.qname || ' is ' || quote_literal(obj_description(v.oid, 'pg_class')), '')" \
    " || case when pg_get_userbyid(v.relowner) <> current_user" \
    " then '; alter view ' || v.qname || ' owner to ' || quote_ident(pg_get_userbyid(v.relowner)) else '' end" \
    " || coalesce((select '; ' || string_agg(format('grant %s on %s to %s%s', a.privilege_type, v.qname," \
    " case when a.grantee = 0 then 'public' else quote_ident(pg_get_userbyid(a.grantee)) end," \
    " case when a.is_grantable then ' with grant option' else '' end), '; ')" \
    " from aclexplode(v.relacl) a where a.grantee <> v.relowner), '')" \
    " from views v order by v.lvl"
// Of the column $2.
const char kDependentViewsSql[] = ZELT_DEPENDENT_VIEWS("d.refobjsubid = " ZELT_COLUMN_NUMBER);
// Of the columns named in the array $2, each in lower case as the server makes
// it and the only one of its name in lower case.
const char kViewsOfColumnsSql[] = ZELT_DEPENDENT_VIEWS(
    "d.refobjsubid in (select attnum from pg_attribute where attrelid = (select to_regclass($1::text))"
    " and attnum > 0 and not attisdropped and lower(attname) = any ($2::text[]))");

// The plain views that the probe (a prepared catalog read of kind
// ZELT_DEPENDENT_VIEWS) finds, their drops deepest first and their creates
// deepest last; movable is false when one of them cannot be moved.
struct TDependentViews
{
    QStringList drops, creates;
    bool movable = true;
};

TDependentViews dependentViews(const char* name, const char* sql, const QStringList& values)
{
    TDependentViews views;
    for (const QStringList& view : ReadPreparedCatalog(name, sql, values)) {
        views.movable = views.movable && view.at(1) == QLatin1String("t");
        views.drops.prepend(view.at(2));
        views.creates.append(view.at(3));
    }
    return views;
}

// Drops the views, runs the changes and makes the views again, in the open
// transaction or in one of its own.
void changeWithoutViews(const TDependentViews& views, const std::function<void()>& changes)
{
    inOneTransaction([&] {
        for (const QString& drop : views.drops)
            ExecuteStatement(drop);
        changes();
        for (const QString& create : views.creates)
            ExecuteStatement(create);
    });
}

// PostgreSQL does not retype a column that a view uses. The plain views that
// use it (and the views built on those) are dropped before the change and
// recreated after it, with their options, comments, owner and grants, in the
// same transaction. When one of them is materialised or carries triggers or
// rules of its own, the change runs as it is and fails with the server's text.
void alterColumnAroundViews(const QString& table, const QString& column, const std::function<void()>& change)
{
    // Most columns no view uses: a short look at the catalog says so before the
    // whole dependency tree is searched.
    if (!usedByViews(table, column)) {
        change();
        return;
    }
    const TDependentViews views = dependentViews("zelt_probe_dependent_views", kDependentViewsSql, {table, column});
    if (views.creates.isEmpty() || !views.movable) {
        change();
        return;
    }
    changeWithoutViews(views, change);
}

// The statement that gives a column another type, and the one with an
// explicit cast for types without an implicit one.
struct TRetypeStatements
{
    QString alter, withCast;
};

TRetypeStatements retypeStatements(const QString& table, const QString& column, const QString& newType)
{
    const QString alter = QStringLiteral("alter table %1 alter column %2 type %3")
                              .arg(SqlName(table), SqlName(column), newType);
    return {alter, alter + QStringLiteral(" using %1::%2").arg(column, newType)};
}

// Changes the column's type, the views that use it out of the way.
void retypeInPlace(const TRetypeStatements& statements)
{
    const QString& alter = statements.alter;
    const QString& withCast = statements.withCast;
    const auto retypeNow = [alter, withCast] {
        const TExactStatements exact;
        try {
            ExecuteStatement(alter);
        } catch (const EUpdateSqlError& e) {
            // 42804: no implicit cast between the two types (text to integer and the like).
            if (e.sqlState() != QLatin1String("42804"))
                throw;
            ExecuteStatement(withCast);
        }
    };
    // The probes know the new type as the statement spells it; where it
    // does not say for certain, the table is read again when next asked.
    // The word PL/pgSQL takes for its own variable runs as written.
    const std::optional<TAddedColumn> retyped = AddedColumnOf(alter);
    static const QRegularExpression found(QStringLiteral("\\bfound\\b"), QRegularExpression::CaseInsensitiveOption);
    if (!retyped || retyped->change != TColumnChange::Retyped || found.match(withCast).hasMatch()) {
        retypeNow();
        return;
    }
    ExecuteOrKeepBlock(QStringLiteral("begin\n%1;\nexception when datatype_mismatch then\n%2;\nend;\n").arg(alter, withCast),
                       retypeNow);
    KeepAddedColumn(retyped->table, retyped->key, retyped->column, true);
}

// A column to retype and its new type.
struct TRetype
{
    QString column;
    QString newType;
};

// The column's name in lower case when it stands for one column of the table
// for certain (its name in ASCII, no other of the same name in lower case);
// empty otherwise.
QString certainKey(const QString& table, const QString& column)
{
    if (!lowersLikeServer(column))
        return {};
    const TCatalogColumns& columns = relationOf(table, nullptr, true).columns;
    const auto found = columns.find(column.toLower());
    return found == columns.end() || found->second.twin ? QString() : found->first;
}

// The names as an array constant of text.
QString textArray(const QStringList& names)
{
    QStringList quoted;
    for (QString name : names) {
        name.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    }
    return QLatin1Char('{') + quoted.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The columns retyped in their order, each as RetypeColumn retypes it. Where
// views use more than one of them inside the open transaction, the views are
// dropped and made again once around all the changes: from their definitions
// before the first, as each change leaves the others' columns as they were.
void retypeTogether(const QString& table, const std::vector<TRetype>& retypes)
{
    QStringList keys, used;
    bool certain = InUpdateTransaction() && retypes.size() > 1;
    for (std::size_t i = 0; certain && i < retypes.size(); ++i) {
        const QString key = certainKey(table, retypes[i].column);
        certain = !key.isEmpty() && !keys.contains(key);
        keys << key;
        if (certain && usedByViews(table, retypes[i].column))
            used << key;
    }
    if (certain && used.size() > 1) {
        std::vector<TRetypeStatements> statements;
        for (const TRetype& r : retypes)
            statements.push_back(retypeStatements(table, r.column, r.newType));
        const TDependentViews views =
            dependentViews("zelt_probe_views_of_columns", kViewsOfColumnsSql, {table, textArray(used)});
        if (!views.creates.isEmpty() && views.movable) {
            changeWithoutViews(views, [&] {
                for (const TRetypeStatements& retype : statements)
                    retypeInPlace(retype);
            });
            return;
        }
    }
    for (const TRetype& r : retypes)
        RetypeColumn(table, r.column, r.newType);
}

} // namespace

bool TableExists(const QString& table)
{
    return hasKind(table, "rp", "Ошибка при определении существования таблицы.");
}

bool ViewExists(const QString& view)
{
    return hasKind(view, "vm", "Ошибка при определении существования представления.");
}

bool ConstraintExists(const QString& table, const QString& constraint)
{
    return !readProbe("zelt_probe_constraint",
                      "select con.conname from pg_constraint con where con.conrelid = (select to_regclass($1::text)) "
                      "and con.contype in ('p', 'u', 'f') and lower(con.conname) = lower($2::text)",
                      {table, constraint}, "Ошибка при определении существования ограничения.")
                .empty();
}

bool IndexExists(const QString& table, const QString& index)
{
    return !readProbe("zelt_probe_index",
                      "select i.relname from pg_index x join pg_class i on i.oid = x.indexrelid "
                      "where x.indrelid = (select to_regclass($1::text)) and lower(i.relname) = lower($2::text) and not exists ("
                      "select 1 from pg_constraint con where con.conindid = x.indexrelid "
                      "and con.conrelid = x.indrelid and con.contype in ('p', 'u', 'x'))",
                      {table, index}, "Ошибка при определении существования уникального индекса.")
                .empty();
}

bool ColumnExists(const QString& table, const QString& column)
{
    if (lowersLikeServer(column))
        return relationOf(table, kColumnProbeFailed).columns.count(column.toLower()) > 0;
    return !readProbe("zelt_probe_column_exists",
                      "select a.attname from pg_attribute a where a.attrelid = (select to_regclass($1::text)) "
                      "and a.attnum > 0 and not a.attisdropped and lower(a.attname) = lower($2::text)",
                      {table, column}, kColumnProbeFailed)
                .empty();
}

// The rows of information_schema.columns of a table named in lower case in
// the current schema, by the view's own conditions.
#define ZELT_COLUMNS_OF_THE_SCHEMA \
    " c.relnamespace = (select n.oid from pg_namespace n where n.nspname = current_schema())" \
    " and not pg_is_other_temp_schema(c.relnamespace) and c.relname = lower($1::text)" \
    " and c.relkind in ('r', 'v', 'f', 'p') and a.attnum > 0 and not a.attisdropped" \
    " and (pg_has_role(c.relowner, 'USAGE') or has_column_privilege(c.oid, a.attnum, 'SELECT, INSERT, UPDATE, REFERENCES'))"

QStringList ColumnNamesOf(const QString& table, bool lowerCase)
{
    QStringList names;
    for (const QStringList& row :
         ReadPreparedCatalog("zelt_probe_column_names",
                             "select case when $2::boolean then lower(a.attname) else a.attname::text end "
                             "from pg_attribute a join pg_class c on c.oid = a.attrelid where" ZELT_COLUMNS_OF_THE_SCHEMA
                             " order by a.attnum",
                             {table, lowerCase ? QStringLiteral("t") : QStringLiteral("f")}))
        names << row.at(0);
    return names;
}

bool IsNotNullColumn(const QString& table, const QString& column)
{
    const TCatalogRows rows = ReadPreparedCatalog(
        "zelt_probe_not_null",
        "select a.attnotnull or (t.typtype = 'd' and t.typnotnull) from pg_attribute a "
        "join pg_class c on c.oid = a.attrelid join pg_type t on t.oid = a.atttypid where" ZELT_COLUMNS_OF_THE_SCHEMA
        " and a.attname = lower($2::text)",
        {table, column});
    return !rows.empty() && rows.front().at(0) == QLatin1String("t");
}

void AddColumn(const QString& table, const QString& definition)
{
    const QString def = definition.trimmed();
    const qsizetype blank = def.indexOf(QLatin1Char(' '));
    if (blank < 0)
        throw Exception(QStringLiteral("после имени поля надо указать его тип ") + def);
    if (!ColumnExists(table, def.left(blank)))
        ExecuteStatement(QStringLiteral("ALTER TABLE %1 ADD %2").arg(SqlName(table), def));
}

void AddNVarCharColumn(const QString& table, const QString& column, int length)
{
    AddColumn(table, QStringLiteral("%1 varchar(%2)").arg(SqlName(column)).arg(length));
}

void DropColumn(const QString& table, const QString& column)
{
    if (ColumnExists(table, column))
        ExecuteStatement(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(SqlName(table), SqlName(column)));
}

void RetypeColumnToVarchar34(const QString& table, const QString& column)
{
    RetypeColumn(table, column, QStringLiteral("varchar(34)"));
}

void RetypeColumnToMemo(const QString& table, const QString& column)
{
    if (lowersLikeServer(column))
        relationOf(table, nullptr, true); // a retype may follow
    // citext already holds any length and keeps its case-insensitive comparison.
    if (IsStringColumn(table, column) && GetColumnSize(table, column) > 0)
        RetypeColumn(table, column, QStringLiteral("text"));
}

void RetypeColumn(const QString& table, const QString& column, const QString& newType)
{
    const TRetypeStatements statements = retypeStatements(table, column, newType);
    alterColumnAroundViews(table, column, [&] { retypeInPlace(statements); });
}

TColumnDataType GetColumnDataType(const QString& table, const QString& column)
{
    return dataTypeOf(columnInfo(table, column));
}

int GetColumnSize(const QString& table, const QString& column)
{
    return columnInfo(table, column).length;
}

bool IsIntegerColumn(const QString& table, const QString& column)
{
    const TColumnDataType t = GetColumnDataType(table, column);
    return t == cdtSmallInt || t == cdtInteger;
}

bool IsStringColumn(const QString& table, const QString& column)
{
    return GetColumnDataType(table, column) == cdtString;
}

bool IsMemoColumn(const QString& table, const QString& column)
{
    return GetColumnDataType(table, column) == cdtMemo;
}

bool IsBooleanColumn(const QString& table, const QString& column)
{
    return GetColumnDataType(table, column) == cdtBoolean;
}

namespace {

// The new type of a varchar(n)/char(n) column given the length, or nothing
// when it keeps its own.
std::optional<QString> lengthChange(const QString& table, const QString& column, int length, bool grow)
{
    if (lowersLikeServer(column))
        relationOf(table, nullptr, true); // a retype may follow
    const ColumnInfo info = columnInfo(table, column);
    if (dataTypeOf(info) == cdtMemo || info.length <= 0)
        return std::nullopt;
    if ((grow && info.length < length) || (!grow && info.length > length))
        return QStringLiteral("varchar(%1)").arg(length);
    return std::nullopt;
}

} // namespace

void SetNVarCharColumnLength(const QString& table, const QString& column, int length, bool grow)
{
    if (const std::optional<QString> type = lengthChange(table, column, length, grow))
        RetypeColumn(table, column, *type);
}

void SetNVarCharColumnLengths(const QString& table, const std::vector<std::pair<QString, int>>& lengths, bool grow)
{
    // Each column's length is read before any changes: a change leaves the
    // others' as they were. Should a column not be there, the changes before
    // it are made as they would be one by one before the error is raised.
    std::vector<TRetype> retypes;
    try {
        for (const auto& [column, length] : lengths)
            if (const std::optional<QString> type = lengthChange(table, column, length, grow))
                retypes.push_back({column, *type});
    } catch (...) {
        for (const TRetype& r : retypes)
            RetypeColumn(table, r.column, r.newType);
        throw;
    }
    retypeTogether(table, retypes);
}

void ChangeNVarCharColumnLength(const QString& table, const QString& column, int length, bool grow)
{
    SetNVarCharColumnLength(table, column, length, grow);
}

void DropColumnDefaultConstraint(const QString& table, const QString& column)
{
    const bool hasDefault = !ReadPreparedCatalog("zelt_probe_default",
                                                 "select a.attname from pg_attrdef d join pg_attribute a "
                                                 "on a.attrelid = d.adrelid and a.attnum = d.adnum "
                                                 "where d.adrelid = (select to_regclass($1::text)) and lower(a.attname) = lower($2::text)",
                                                 {table, column})
                                 .empty();
    if (hasDefault)
        ExecuteStatement(QStringLiteral("alter table %1 alter column %2 drop default")
                             .arg(SqlName(table), SqlName(column)));
}

QString GetOrderDescriptorInsertSql()
{
    const QString head = QStringLiteral(
        "insert into order_descriptors (order_desc_id, order_type_id, body_table, template_id, print_form_id, "
        "xml_template_id, isactive) VALUES (%d, '%s', '%s', %d, %d, %d, ");
    return head + (IsBooleanColumn(QStringLiteral("order_descriptors"), QStringLiteral("IsActive"))
                       ? QStringLiteral("TRUE)")
                       : QStringLiteral("'Y')"));
}

void AllowZeroLengthForTable(const QString& table)
{
    if (!TableExists(table))
        throw Exception(QStringLiteral("Не найдена таблица %1").arg(table));
    LogLine(QStringLiteral("Таблица %1: пустые строки в текстовых полях допустимы всегда, настройка не требуется.")
                .arg(table));
}

void SetAllowZeroLength(const QString& table, const QString& column)
{
    if (!TableExists(table))
        throw Exception(QStringLiteral("Не найдена таблица %1").arg(table));
    if (!ColumnExists(table, column))
        throw Exception(QStringLiteral("Не найдено поле %1.%2").arg(table, column));
    LogLine(QStringLiteral("Поле %1.%2: пустые строки допустимы всегда, настройка не требуется.").arg(table, column));
}

void OpenAdoxCatalog()
{
}

void CloseAdoxCatalog()
{
}
