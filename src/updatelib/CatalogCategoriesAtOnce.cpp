/*
 * Builds the text of one PL/pgSQL block that writes a batch of categories with their columns,
 * filters and group rights; nothing is run here. Each record is known in the SQL by n, its place
 * in the vector counted from 0, and each helper turns the records into rows of a values list
 * carrying that n. The piece that inserts missing categories also fills zelt_category_ids, and the
 * later pieces find a category's id there as element n + 1, so it has to come before them.
 * Client-side checks on the records tell whether a batch may be written this way.
 */
#include "updatelib/CatalogCategoriesAtOnce.h"

#include "core/text/FormatText.h"
#include "updatelib/SqlNames.h"
#include "updatelib/ZeltSSUtils.h"

#include <QSet>
#include <QStringList>

namespace {

QString yesNo(bool value)
{
    return SqlLiteral(value ? QStringLiteral("Y") : QStringLiteral("N"));
}

// The codes as rows "(n, code)" of a values list.
QString codeRows(const std::vector<TXMLDoc_category_sql>& records)
{
    // n counts from 0 while PL/pgSQL arrays count from 1, hence the "n + 1" wherever an id is
    // looked up: the third record has n = 2 and its id is zelt_category_ids[3].
    QStringList rows;
    for (int n = 0; n < int(records.size()); ++n)
        rows << FormatText(QStringLiteral("(%d, %s)"), {n, SqlLiteral(records[n].Code())});
    return rows.join(QStringLiteral(",\n  "));
}

// Codes compare as the citext column compares them (CitextNamesCheckPlpgsql):
// in lower case, each lowered once (a hash join, not a comparison of every
// pair).
QString rowsMissingAndIds(const std::vector<TXMLDoc_category_sql>& records)
{
    const QString codes = codeRows(records);
    // The check for several rows comes first because the join at the end gives one array element
    // per matching row. Were the first code to match two rows, the second record's id would move
    // from element 2 to element 3, and every later piece would write to the wrong category. The
    // insert precedes the select so that new codes have ids to collect. The single arg call puts
    // the same list in all three places.
    return QStringLiteral("if exists (select from doc_categories dc\n"
                          "    where lower(dc.code::text) in (select lower(v.code) from (values\n  %1) as v (n, code))\n"
                          "    group by lower(dc.code::text) having count(*) > 1) then\n"
                          "raise exception 'several categories';\n"
                          "end if;\n"
                          "insert into doc_categories (code)\n"
                          "select v.code from (values\n  %1) as v (n, code)\n"
                          "where not exists (select from doc_categories dc where lower(dc.code::text) = lower(v.code))\n"
                          "order by v.n;\n"
                          "select array_agg(dc.doc_category_id order by v.n) into zelt_category_ids from (values\n  %1) as v (n, code)\n"
                          "  join doc_categories dc on lower(dc.code::text) = lower(v.code);\n")
        .arg(codes);
}

QString rowValues(const std::vector<TXMLDoc_category_sql>& records)
{
    QStringList rows;
    for (int n = 0; n < int(records.size()); ++n) {
        const TXMLDoc_category_sql& record = records[n];
        rows << FormatText(QStringLiteral("(%d, %s, %s, %d, %s, %s, %s)"),
                           {n, SqlLiteral(record.Name()), SqlLiteral(record.Parent_code()), record.Sort_order(),
                            SqlLiteral(record.Statement()), yesNo(record.Expandable()), yesNo(record.Tuneable())});
    }
    // Rows just inserted and rows that were there before are updated alike. An empty parent code
    // becomes null; a parent is stored by its code, so no id is looked up for it.
    return QStringLiteral("update doc_categories set\n"
                          "  caption = v.caption,\n"
                          "  parent_code = nullif(v.parent_code, ''),\n"
                          "  sort_order = v.sort_order,\n"
                          "  SQL_str = v.sql_str,\n"
                          "  expandable = v.expandable,\n"
                          "  tuneable = v.tuneable\n"
                          "from (values\n  %1) as v (n, caption, parent_code, sort_order, sql_str, expandable, tuneable)\n"
                          "where doc_categories.doc_category_id = zelt_category_ids[v.n + 1];\n")
        .arg(rows.join(QStringLiteral(",\n  ")));
}

// A list of the categories' own (columns, filters): its table, the column
// that names the category, the columns of a row.
struct TCategoryList
{
    const char* table;
    const char* categoryColumn;
    QStringList columns;
};

// The lists of the categories replaced by the rows "(n, i, values...)": n
// the category's place, i the row's place in its list.
QString replaceLists(const TCategoryList& list, const QStringList& rows)
{
    const QString table = QLatin1String(list.table);
    const QString category = QLatin1String(list.categoryColumn);
    // The delete covers every category of the batch, including those that bring no rows, so a list
    // that is now empty ends up empty in the table too. It must run before the insert, or it would
    // take the new rows away.
    QString sql = QStringLiteral("delete from %1 where %2 = any (zelt_category_ids);\n").arg(table, category);
    // A values list without rows is not valid SQL, so with nothing to insert the delete stands
    // alone.
    if (rows.isEmpty())
        return sql;
    QStringList values;
    for (const QString& column : list.columns)
        values << QStringLiteral("r.") + column;
    const QString columns = list.columns.join(QStringLiteral(", "));
    // The column names serve both as the insert's targets and as the aliases of the values, so
    // each row must give its values after n and i in the order of list.columns. All five texts go
    // in by one arg call: chained calls would replace a "%2" that happens to stand in a caption or
    // field name.
    return sql + QStringLiteral("insert into %1 (%2, %3)\n"
                                "select zelt_category_ids[r.n + 1], %4\n"
                                "from (values\n  %5) as r (n, i, %3)\n"
                                "order by r.n, r.i;\n")
                     .arg(table, category, columns, values.join(QStringLiteral(", ")), rows.join(QStringLiteral(",\n  ")));
}

QString columns(const std::vector<TXMLDoc_category_sql>& records)
{
    QStringList rows;
    for (int n = 0; n < int(records.size()); ++n) {
        const TXMLColumns list = records[n].Columns();
        for (int i = 0; i < list.Count(); ++i) {
            const TXMLColumn column = list.Item(i);
            // An empty sort column is stored as null. The order of the values matches kColumns
            // below; a column added to one must be added to the other at the same place.
            rows << FormatText(QStringLiteral("(%d, %d, %s, %s, nullif(%s, ''), %d)"),
                               {n, i, SqlLiteral(column.Field_name()),
                                SqlLiteral(column.Column_name()), SqlLiteral(column.Sort_column()), column.Orderby()});
        }
    }
    static const TCategoryList kColumns{"doc_list_columns", "doc_category_id",
                                        {QStringLiteral("field_name"), QStringLiteral("column_name"),
                                         QStringLiteral("sort_column"), QStringLiteral("orderby")}};
    return replaceLists(kColumns, rows);
}

QString filters(const std::vector<TXMLDoc_category_sql>& records)
{
    QStringList rows;
    for (int n = 0; n < int(records.size()); ++n) {
        const TXMLFilters list = records[n].Filters();
        for (int i = 0; i < list.Count(); ++i) {
            const TXMLFilter filter = list.Item(i);
            rows << FormatText(QStringLiteral("(%d, %d, %s, nullif(%s, ''))"),
                               {n, i, SqlLiteral(filter.Filter_mnemonic()),
                                SqlLiteral(filter.Filter_field())});
        }
    }
    // The category's column is named doc_category here, not doc_category_id as in
    // doc_list_columns.
    static const TCategoryList kFilters{"doc_filters", "doc_category",
                                        {QStringLiteral("filter_mnemonic"), QStringLiteral("filter_field")}};
    return replaceLists(kFilters, rows);
}

// The groups of a category come in the order a scan of s_groups gives them,
// as one category's insert adds them, each once; names compare as the citext
// column compares them (CitextNamesCheckPlpgsql).
QString rights(const std::vector<TXMLDoc_category_sql>& records)
{
    QStringList rows;
    for (int n = 0; n < int(records.size()); ++n) {
        const TXMLRights list = records[n].Rights();
        for (int i = 0; i < list.Count(); ++i)
            rows << FormatText(QStringLiteral("(%d, %s)"), {n, SqlLiteral(list.Item(i))});
    }
    // Unlike the lists, rights are only added: nothing is deleted, and a pair already present is
    // skipped. A group named twice, as "Admins" and "admins", meets the same s_groups row and
    // gives one right through distinct on. A name that matches no group drops out in the join
    // without an error. The values list has rows because CategoryWritableAtOnce asks for at least
    // one right per record.
    return QStringLiteral("insert into s_users_doc_categories_rights (group_id, doc_category_id)\n"
                          "select r.group_id, r.doc_category_id from (\n"
                          "  select distinct on (v.n, g.ctid) v.n, g.ctid, g.group_id, zelt_category_ids[v.n + 1] as doc_category_id\n"
                          "  from (values\n  %1) as v (n, group_name)\n"
                          "    join s_groups g on lower(g.group_name::text) = lower(v.group_name)\n"
                          "  order by v.n, g.ctid) r\n"
                          "where not exists (select from s_users_doc_categories_rights rights\n"
                          "                  where rights.group_id = r.group_id and rights.doc_category_id = r.doc_category_id)\n"
                          "order by r.n, r.ctid;\n")
        .arg(rows.join(QStringLiteral(",\n  ")));
}

} // namespace

QString CitextNamesCheckPlpgsql()
{
    // The select is embedded as a scalar subquery, so CitextNamesSql must stay a single select of
    // one value with no semicolon at its end.
    return QStringLiteral("if (%1) is not true then\nraise exception 'names not in citext';\nend if;\n")
        .arg(CitextNamesSql());
}

QString CitextNamesSql()
{
    // The count makes a missing column fail: if s_groups had no group_name, one row would be
    // found, and its being citext would not be enough.
    return QStringLiteral("select count(*) = 2 and bool_and(t.typname = 'citext') from pg_attribute a join pg_type t on "
                          "t.oid = a.atttypid where (a.attrelid, a.attname) in (('doc_categories'::regclass, 'code'), "
                          "('s_groups'::regclass, 'group_name'))");
}

bool CategoryWritableAtOnce(const TXMLDoc_category_sql& record)
{
    return !IsCatalogTextNotWritten(record.Statement()) && record.Rights().Count() > 0;
}

bool CategoryCodesDistinct(const std::vector<TXMLDoc_category_sql>& records)
{
    QSet<QString> seen;
    for (const TXMLDoc_category_sql& record : records) {
        const QString code = record.Code();
        for (const QChar c : code)
            if (c.unicode() >= 0x80)
                return false;
        // "Orders" and "ORDERS" both give "orders", so the second one ends the check. Two such
        // records would both pass the insert's "not exists", which sees the table as it was before
        // the statement.
        const QString key = code.toLower();
        if (seen.contains(key))
            return false;
        seen.insert(key);
    }
    return true;
}

// The citext check leads, since all the lower-case comparisons after it rely on it. The result is
// a bare block with its own declare, without a "do" around it. At least one record is needed, as
// the codes' values list may not be empty.
QString CategoriesAtOncePlpgsql(const std::vector<TXMLDoc_category_sql>& records)
{
    // The categories' ids, in the records' order, once the rows are there.
    return QStringLiteral("declare\nzelt_category_ids integer[];\nbegin\n") + CitextNamesCheckPlpgsql() +
        rowsMissingAndIds(records) + rowValues(records) + columns(records) + filters(records) + rights(records) +
        QStringLiteral("end;\n");
}
