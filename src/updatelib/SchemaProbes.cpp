#include "updatelib/SchemaProbes.h"

#include "updatelib/ColumnCatalogCache.h"
#include "updatelib/SqlNames.h"
#include "updatelib/UpdateContext.h"

#include <QSqlQuery>
#include <QStringList>

#include <functional>
#include <map>

namespace {

// Opens the query; on failure writes "[Ошибка] <what>. (<error>)" and raises again.
QSqlQuery& openProbe(const QString& sql, const char* what)
{
    try {
        return OpenCatalogQuery(sql);
    } catch (const EUpdateSqlError& e) {
        LogLine(QStringLiteral("[Ошибка] %1 (%2)").arg(QString::fromUtf8(what), e.message()));
        throw;
    }
}

bool probe(const QString& sql, const char* what)
{
    return openProbe(sql, what).next();
}

// The relation's oid as the catalog finds an unquoted name on the search path.
QString relation(const QString& name)
{
    return QStringLiteral("to_regclass(%1)").arg(SqlLiteral(name));
}

using ColumnInfo = TCatalogColumn;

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

// The table's columns, read in one query unless they are kept
// (ColumnCatalogCache); what = the protocol's words when the query fails
// (nothing is written when null).
const TCatalogColumns& tableColumns(const QString& table, const char* what)
{
    if (const TCatalogColumns* known = KeptColumnsOf(table))
        return *known;
    const QString sql = QStringLiteral(
        "select lower(a.attname), a.attname, case when t.typtype = 'd' then bt.typname else t.typname end, "
        "case when t.typtype = 'd' then t.typtypmod else a.atttypmod end "
        "from pg_attribute a join pg_type t on t.oid = a.atttypid left join pg_type bt on bt.oid = t.typbasetype "
        "where a.attrelid = %1 and a.attnum > 0 and not a.attisdropped order by a.attnum")
                            .arg(relation(table));
    QSqlQuery* q = nullptr;
    try {
        q = &OpenCatalogQuery(sql);
    } catch (const EUpdateSqlError& e) {
        if (what)
            LogLine(QStringLiteral("[Ошибка] %1 (%2)").arg(QString::fromUtf8(what), e.message()));
        throw;
    }
    TCatalogColumns columns;
    while (q->next()) {
        ColumnInfo info;
        info.name = q->value(1).toString();
        info.typeName = q->value(2).toString();
        const int typeMod = q->value(3).toInt();
        if ((info.typeName == QLatin1String("varchar") || info.typeName == QLatin1String("bpchar")) && typeMod >= 4)
            info.length = typeMod - 4;
        // Of two names that differ in case only, the first one answers, as the server's first row would.
        columns.emplace(q->value(0).toString(), info);
    }
    CloseQuery();
    return KeepColumnsOf(table, std::move(columns));
}

ColumnInfo columnInfo(const QString& table, const QString& column)
{
    if (lowersLikeServer(column)) {
        const TCatalogColumns& columns = tableColumns(table, nullptr);
        const auto found = columns.find(column.toLower());
        if (found == columns.end())
            throw Exception(QStringLiteral("Не найдено поле %1.%2").arg(table, column));
        return found->second;
    }
    QSqlQuery& q = OpenCatalogQuery(QStringLiteral(
        "select a.attname, case when t.typtype = 'd' then bt.typname else t.typname end, "
        "case when t.typtype = 'd' then t.typtypmod else a.atttypmod end "
        "from pg_attribute a join pg_type t on t.oid = a.atttypid left join pg_type bt on bt.oid = t.typbasetype "
        "where a.attrelid = %1 and a.attnum > 0 and not a.attisdropped and lower(a.attname) = lower(%2)")
                                 .arg(relation(table), SqlLiteral(column)));
    if (!q.next()) {
        CloseQuery();
        throw Exception(QStringLiteral("Не найдено поле %1.%2").arg(table, column));
    }
    ColumnInfo info;
    info.name = q.value(0).toString();
    info.typeName = q.value(1).toString();
    const int typeMod = q.value(2).toInt();
    if ((info.typeName == QLatin1String("varchar") || info.typeName == QLatin1String("bpchar")) && typeMod >= 4)
        info.length = typeMod - 4;
    CloseQuery();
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

// PostgreSQL does not retype a column that a view uses. The plain views that
// use it (and the views built on those) are dropped before the change and
// recreated after it, with their options, comments, owner and grants, in the
// same transaction. When one of them is materialised or carries triggers or
// rules of its own, the change runs as it is and fails with the server's text.
void alterColumnAroundViews(const QString& table, const QString& column, const std::function<void()>& change)
{
    const QString rel = relation(table);
    // Most columns no view uses: a short look at the catalog says so before the
    // whole dependency tree is searched.
    const QString usedByRules =
        QStringLiteral("select 1 from pg_depend d join pg_rewrite r on r.oid = d.objid"
                       " where d.classid = 'pg_rewrite'::regclass and d.refclassid = 'pg_class'::regclass and d.refobjid = %1"
                       " and d.refobjsubid = (select attnum from pg_attribute where attrelid = %1 and attnum > 0"
                       " and not attisdropped and lower(attname) = lower(%2)) and r.ev_class <> %1 limit 1")
            .arg(rel, SqlLiteral(column));
    const bool used = OpenCatalogQuery(usedByRules).next();
    CloseQuery();
    if (!used) {
        change();
        return;
    }
    QSqlQuery& q = OpenCatalogQuery(QStringLiteral(
        "with recursive dependents (oid, lvl) as ("
        " select r.ev_class, 1 from pg_depend d join pg_rewrite r on r.oid = d.objid"
        " where d.classid = 'pg_rewrite'::regclass and d.refclassid = 'pg_class'::regclass and d.refobjid = %1"
        " and d.refobjsubid = (select attnum from pg_attribute where attrelid = %1 and attnum > 0"
        " and not attisdropped and lower(attname) = lower(%2)) and r.ev_class <> %1"
        " union"
        " select r.ev_class, dep.lvl + 1 from dependents dep join pg_depend d on d.refobjid = dep.oid"
        " and d.refclassid = 'pg_class'::regclass join pg_rewrite r on r.oid = d.objid"
        " where d.classid = 'pg_rewrite'::regclass and r.ev_class <> dep.oid),"
        " views as (select c.*, quote_ident(n.nspname) || '.' || quote_ident(c.relname) as qname, max(dep.lvl) as lvl"
        " from dependents dep join pg_class c on c.oid = dep.oid join pg_namespace n on n.oid = c.relnamespace"
        " group by c.oid, n.nspname)"
        " select v.lvl, v.relkind = 'v' and not exists (select 1 from pg_trigger t where t.tgrelid = v.oid)"
        " and not exists (select 1 from pg_rewrite rr where rr.ev_class = v.oid and rr.rulename <> '_RETURN'),"
        " 'drop view ' || v.qname,"
        " 'create view ' || v.qname"
        " || coalesce(' with (' || array_to_string(v.reloptions, ', ') || ')', '')"
        " || ' as ' || regexp_replace(pg_get_viewdef(v.oid), ';\\s*$', '')"
        " || coalesce('; comment on view ' || v.qname || ' is ' || quote_literal(obj_description(v.oid, 'pg_class')), '')"
        " || case when pg_get_userbyid(v.relowner) <> current_user"
        " then '; alter view ' || v.qname || ' owner to ' || quote_ident(pg_get_userbyid(v.relowner)) else '' end"
        " || coalesce((select '; ' || string_agg(format('grant %s on %s to %s%s', a.privilege_type, v.qname,"
        " case when a.grantee = 0 then 'public' else quote_ident(pg_get_userbyid(a.grantee)) end,"
        " case when a.is_grantable then ' with grant option' else '' end), '; ')"
        " from aclexplode(v.relacl) a where a.grantee <> v.relowner), '')"
        " from views v order by v.lvl")
                                 .arg(rel, SqlLiteral(column)));
    QStringList drops, creates;
    bool movable = true;
    while (q.next()) {
        movable = movable && q.value(1).toBool();
        drops.prepend(q.value(2).toString());
        creates.append(q.value(3).toString());
    }
    CloseQuery();
    if (creates.isEmpty() || !movable) {
        change();
        return;
    }
    inOneTransaction([&] {
        for (const QString& drop : drops)
            ExecuteStatement(drop);
        change();
        for (const QString& create : creates)
            ExecuteStatement(create);
    });
}

} // namespace

bool TableExists(const QString& table)
{
    return probe(QStringLiteral("select c.relname from pg_class c where c.oid = %1 and c.relkind in ('r', 'p')")
                     .arg(relation(table)),
                 "Ошибка при определении существования таблицы.");
}

bool ViewExists(const QString& view)
{
    return probe(QStringLiteral("select c.relname from pg_class c where c.oid = %1 and c.relkind in ('v', 'm')")
                     .arg(relation(view)),
                 "Ошибка при определении существования представления.");
}

bool ConstraintExists(const QString& table, const QString& constraint)
{
    return probe(QStringLiteral("select con.conname from pg_constraint con where con.conrelid = %1 "
                                "and con.contype in ('p', 'u', 'f') and lower(con.conname) = lower(%2)")
                     .arg(relation(table), SqlLiteral(constraint)),
                 "Ошибка при определении существования ограничения.");
}

bool IndexExists(const QString& table, const QString& index)
{
    return probe(QStringLiteral("select i.relname from pg_index x join pg_class i on i.oid = x.indexrelid "
                                "where x.indrelid = %1 and lower(i.relname) = lower(%2) and not exists ("
                                "select 1 from pg_constraint con where con.conindid = x.indexrelid "
                                "and con.conrelid = x.indrelid and con.contype in ('p', 'u', 'x'))")
                     .arg(relation(table), SqlLiteral(index)),
                 "Ошибка при определении существования уникального индекса.");
}

bool ColumnExists(const QString& table, const QString& column)
{
    if (lowersLikeServer(column)) {
        const TCatalogColumns& columns = tableColumns(table, kColumnProbeFailed);
        return columns.count(column.toLower()) > 0;
    }
    const bool found = probe(QStringLiteral("select a.attname from pg_attribute a where a.attrelid = %1 "
                                            "and a.attnum > 0 and not a.attisdropped and lower(a.attname) = lower(%2)")
                                 .arg(relation(table), SqlLiteral(column)),
                             kColumnProbeFailed);
    CloseQuery();
    return found;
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
    // citext already holds any length and keeps its case-insensitive comparison.
    if (IsStringColumn(table, column) && GetColumnSize(table, column) > 0)
        RetypeColumn(table, column, QStringLiteral("text"));
}

void RetypeColumn(const QString& table, const QString& column, const QString& newType)
{
    const QString alter = QStringLiteral("alter table %1 alter column %2 type %3")
                              .arg(SqlName(table), SqlName(column), newType);
    alterColumnAroundViews(table, column, [&] {
        const TExactStatements exact;
        try {
            ExecuteStatement(alter);
        } catch (const EUpdateSqlError& e) {
            // 42804: no implicit cast between the two types (text to integer and the like).
            if (e.sqlState() != QLatin1String("42804"))
                throw;
            ExecuteStatement(alter + QStringLiteral(" using %1::%2").arg(column, newType));
        }
    });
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

void SetNVarCharColumnLength(const QString& table, const QString& column, int length, bool grow)
{
    const ColumnInfo info = columnInfo(table, column);
    if (dataTypeOf(info) == cdtMemo || info.length <= 0)
        return;
    if ((grow && info.length < length) || (!grow && info.length > length))
        RetypeColumn(table, column, QStringLiteral("varchar(%1)").arg(length));
}

void ChangeNVarCharColumnLength(const QString& table, const QString& column, int length, bool grow)
{
    SetNVarCharColumnLength(table, column, length, grow);
}

void DropColumnDefaultConstraint(const QString& table, const QString& column)
{
    QSqlQuery& q = OpenCatalogQuery(QStringLiteral("select a.attname from pg_attrdef d join pg_attribute a "
                                            "on a.attrelid = d.adrelid and a.attnum = d.adnum "
                                            "where d.adrelid = %1 and lower(a.attname) = lower(%2)")
                                 .arg(relation(table), SqlLiteral(column)));
    const bool hasDefault = q.next();
    CloseQuery();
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
    const bool exists = TableExists(table);
    CloseQuery();
    if (!exists)
        throw Exception(QStringLiteral("Не найдена таблица %1").arg(table));
    LogLine(QStringLiteral("Таблица %1: пустые строки в текстовых полях допустимы всегда, настройка не требуется.")
                .arg(table));
}

void SetAllowZeroLength(const QString& table, const QString& column)
{
    const bool exists = TableExists(table);
    CloseQuery();
    if (!exists)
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
