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

// The codes as an array of the column's type.
QString codeArray(const std::vector<TXMLDoc_category_sql>& records)
{
    QStringList codes;
    for (const TXMLDoc_category_sql& record : records)
        codes << SqlLiteral(record.Code());
    return QStringLiteral("array[%1]::citext[]").arg(codes.join(QStringLiteral(", ")));
}

QString rowsMissing(const std::vector<TXMLDoc_category_sql>& records)
{
    QStringList rows;
    for (int n = 0; n < int(records.size()); ++n)
        rows << FormatText(QStringLiteral("(%d, %s)"), {n, SqlLiteral(records[n].Code())});
    return QStringLiteral("insert into doc_categories (code)\n"
                          "select v.code from (values\n  %1) as v (n, code)\n"
                          "where not exists (select from doc_categories dc where dc.code = v.code::citext)\n"
                          "order by v.n;\n")
        .arg(rows.join(QStringLiteral(",\n  ")));
}

QString rowValues(const std::vector<TXMLDoc_category_sql>& records)
{
    QStringList rows;
    for (const TXMLDoc_category_sql& record : records)
        rows << FormatText(QStringLiteral("(%s, %s, %s, %d, %s, %s, %s)"),
                           {SqlLiteral(record.Code()), SqlLiteral(record.Name()), SqlLiteral(record.Parent_code()),
                            record.Sort_order(), SqlLiteral(record.Statement()), yesNo(record.Expandable()),
                            yesNo(record.Tuneable())});
    return QStringLiteral("update doc_categories set\n"
                          "  caption = v.caption,\n"
                          "  parent_code = nullif(v.parent_code, ''),\n"
                          "  sort_order = v.sort_order,\n"
                          "  SQL_str = v.sql_str,\n"
                          "  expandable = v.expandable,\n"
                          "  tuneable = v.tuneable\n"
                          "from (values\n  %1) as v (code, caption, parent_code, sort_order, sql_str, expandable, tuneable)\n"
                          "where doc_categories.code = v.code::citext;\n")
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

// The lists of the categories of codes replaced by the rows "(n, i, code,
// values...)": n the category's place, i the row's place in its list.
QString replaceLists(const TCategoryList& list, const QString& codes, const QStringList& rows)
{
    const QString table = QLatin1String(list.table);
    const QString category = QLatin1String(list.categoryColumn);
    QString sql = QStringLiteral("delete from %1 using doc_categories\n"
                                 "where %1.%2 = doc_categories.doc_category_id\n"
                                 "  and doc_categories.code = any (%3);\n")
                      .arg(table, category, codes);
    if (rows.isEmpty())
        return sql;
    QStringList values;
    for (const QString& column : list.columns)
        values << QStringLiteral("r.") + column;
    const QString columns = list.columns.join(QStringLiteral(", "));
    return sql + QStringLiteral("insert into %1 (%2, %3)\n"
                                "select doc_categories.doc_category_id, %4\n"
                                "from (values\n  %5) as r (n, i, code, %3)\n"
                                "  join doc_categories on doc_categories.code = r.code::citext\n"
                                "order by r.n, r.i;\n")
                     .arg(table, category, columns, values.join(QStringLiteral(", ")), rows.join(QStringLiteral(",\n  ")));
}

QString columns(const std::vector<TXMLDoc_category_sql>& records, const QString& codes)
{
    QStringList rows;
    for (int n = 0; n < int(records.size()); ++n) {
        const TXMLColumns list = records[n].Columns();
        for (int i = 0; i < list.Count(); ++i) {
            const TXMLColumn column = list.Item(i);
            rows << FormatText(QStringLiteral("(%d, %d, %s, %s, %s, nullif(%s, ''), %d)"),
                               {n, i, SqlLiteral(records[n].Code()), SqlLiteral(column.Field_name()),
                                SqlLiteral(column.Column_name()), SqlLiteral(column.Sort_column()), column.Orderby()});
        }
    }
    static const TCategoryList kColumns{"doc_list_columns", "doc_category_id",
                                        {QStringLiteral("field_name"), QStringLiteral("column_name"),
                                         QStringLiteral("sort_column"), QStringLiteral("orderby")}};
    return replaceLists(kColumns, codes, rows);
}

QString filters(const std::vector<TXMLDoc_category_sql>& records, const QString& codes)
{
    QStringList rows;
    for (int n = 0; n < int(records.size()); ++n) {
        const TXMLFilters list = records[n].Filters();
        for (int i = 0; i < list.Count(); ++i) {
            const TXMLFilter filter = list.Item(i);
            rows << FormatText(QStringLiteral("(%d, %d, %s, %s, nullif(%s, ''))"),
                               {n, i, SqlLiteral(records[n].Code()), SqlLiteral(filter.Filter_mnemonic()),
                                SqlLiteral(filter.Filter_field())});
        }
    }
    static const TCategoryList kFilters{"doc_filters", "doc_category",
                                        {QStringLiteral("filter_mnemonic"), QStringLiteral("filter_field")}};
    return replaceLists(kFilters, codes, rows);
}

// The groups of a category come in the order a scan of s_groups gives them,
// as one category's insert adds them.
QString rights(const std::vector<TXMLDoc_category_sql>& records)
{
    QStringList rows;
    for (int n = 0; n < int(records.size()); ++n) {
        const TXMLRights list = records[n].Rights();
        QStringList groups;
        for (int i = 0; i < list.Count(); ++i)
            groups << SqlLiteral(list.Item(i));
        rows << FormatText(QStringLiteral("(%d, %s, array[%s]::citext[])"),
                           {n, SqlLiteral(records[n].Code()), groups.join(QStringLiteral(", "))});
    }
    return QStringLiteral("insert into s_users_doc_categories_rights (group_id, doc_category_id)\n"
                          "select s_groups.Group_ID, doc_categories.doc_category_id\n"
                          "from (values\n  %1) as v (n, code, groups)\n"
                          "  join doc_categories on doc_categories.code = v.code::citext\n"
                          "  join s_groups on s_groups.Group_Name = any (v.groups)\n"
                          "where not exists (select from s_users_doc_categories_rights rights\n"
                          "                  where rights.group_id = s_groups.Group_ID\n"
                          "                    and rights.doc_category_id = doc_categories.doc_category_id)\n"
                          "order by v.n, s_groups.ctid;\n")
        .arg(rows.join(QStringLiteral(",\n  ")));
}

} // namespace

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
        const QString key = code.toLower();
        if (seen.contains(key))
            return false;
        seen.insert(key);
    }
    return true;
}

QString CategoriesAtOncePlpgsql(const std::vector<TXMLDoc_category_sql>& records)
{
    const QString codes = codeArray(records);
    return QStringLiteral("if exists (select from doc_categories where code = any (%1) group by code having count(*) > 1) then\n"
                          "raise exception 'several categories';\n"
                          "end if;\n")
               .arg(codes)
        + rowsMissing(records) + rowValues(records) + columns(records, codes) + filters(records, codes) + rights(records);
}
