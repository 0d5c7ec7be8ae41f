/*
 * Computes MD5 digests of a document category twice over, once in C++ from a catalog record and
 * once as SQL expressions the server evaluates, so that equal content gives equal digests.
 * categoryDigests and categoryDigestSql are the two halves: both must take the same fields in the
 * same order and write NULL alike, or unchanged categories look different. CategoryDigestRow and
 * CategoriesDifferingSql compare the row, column and filter digests separately, together with the
 * rights. CategoryDigest and ReadCategoryTexts fold the three into one digest and leave the rights
 * out.
 */
#include "updatelib/CatalogCategoryDigests.h"

#include "updatelib/CatalogCategoriesAtOnce.h"
#include "updatelib/SqlNames.h"
#include "updatelib/ZeltSSUtils.h"

#include <QByteArrayList>
#include <QCryptographicHash>

#include <algorithm>
#include <optional>

namespace {

// A value of the canonical text: its length in characters, ":", the value;
// "-" for NULL.
QString canonical(const std::optional<QString>& value)
{
    // NULL and the empty text stay apart: the first gives "-", the second "0:".
    if (!value)
        return QStringLiteral("-");
    // The length goes in front so that neighbouring values cannot run together: "ab" and "c" give
    // "2:ab1:c", "a" and "bc" give "1:a2:bc". It counts code points, as length() does in a UTF-8
    // database; QString::size() would count a surrogate pair as two.
    return QString::number(value->toUcs4().size()) + QLatin1Char(':') + *value;
}

// The value that nullif(text, '') stores.
std::optional<QString> nullIfEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString md5(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// The digest of the rows' canonical texts, in byte order.
QString rowsDigest(QByteArrayList rows)
{
    // QByteArray compares by bytes, which matches the server's collate "C". Sorting makes the
    // catalog's own order of columns or filters irrelevant, while a repeated row still changes the
    // digest.
    std::sort(rows.begin(), rows.end());
    return md5(rows.join());
}

// The server's canonical text of a value.
QString serverCanonical(const char* expression)
{
    // In SQL, joining NULL to a text gives NULL, so coalesce turns a NULL value as a whole into
    // "-".
    return QStringLiteral("coalesce(length(%1)::text || ':' || %1, '-')").arg(QLatin1String(expression));
}

// The digests of a record's row, columns and filters, each as CategoryDigestRow has them.
struct TCategoryDigests
{
    QString row;
    QString columns;
    QString filters;
};

TCategoryDigests categoryDigests(const TXMLDoc_category_sql& record, const QString& listQuery)
{
    // Six values in the order of the row expression in categoryDigestSql. The list query comes
    // from the parameter, not from the record, so the caller decides which text is compared.
    const QString row = canonical(record.Name()) + canonical(nullIfEmpty(record.Parent_code())) +
        canonical(QString::number(record.Sort_order())) + canonical(listQuery) +
        canonical(record.Expandable() ? QStringLiteral("Y") : QStringLiteral("N")) +
        canonical(record.Tuneable() ? QStringLiteral("Y") : QStringLiteral("N"));
    QByteArrayList columns;
    const TXMLColumns catalogColumns = record.Columns();
    for (int i = 0; i < catalogColumns.Count(); ++i) {
        const TXMLColumn column = catalogColumns.Item(i);
        columns << (canonical(column.Field_name()) + canonical(column.Column_name()) +
                    canonical(nullIfEmpty(column.Sort_column())) + canonical(QString::number(column.Orderby())))
                       .toUtf8();
    }
    QByteArrayList filters;
    const TXMLFilters catalogFilters = record.Filters();
    for (int i = 0; i < catalogFilters.Count(); ++i) {
        const TXMLFilter filter = catalogFilters.Item(i);
        filters << (canonical(filter.Filter_mnemonic()) + canonical(nullIfEmpty(filter.Filter_field()))).toUtf8();
    }
    return {md5(row.toUtf8()), rowsDigest(columns), rowsDigest(filters)};
}

// The server's digests of the row, the columns and the filters of the category dc.
struct TCategoryDigestSql
{
    QString row;
    QString columns;
    QString filters;
};

TCategoryDigestSql categoryDigestSql()
{
    // These expressions work only inside a query that names doc_categories dc. Adding, dropping or
    // moving a field here needs the same change in categoryDigests.
    const QString row = serverCanonical("dc.caption::text") + QStringLiteral(" || ") + serverCanonical("dc.parent_code::text") +
        QStringLiteral(" || ") + serverCanonical("dc.sort_order::text") + QStringLiteral(" || ") +
        serverCanonical("dc.sql_str") + QStringLiteral(" || ") + serverCanonical("dc.expandable::text") +
        QStringLiteral(" || ") + serverCanonical("dc.tuneable::text");
    const QString column = serverCanonical("l.field_name::text") + QStringLiteral(" || ") +
        serverCanonical("l.column_name::text") + QStringLiteral(" || ") + serverCanonical("l.sort_column") +
        QStringLiteral(" || ") + serverCanonical("l.orderby::text");
    const QString filter =
        serverCanonical("f.filter_mnemonic::text") + QStringLiteral(" || ") + serverCanonical("f.filter_field::text");
    // string_agg over no rows gives NULL, and the coalesce to '' makes that the MD5 of an empty
    // text, which is what rowsDigest returns for an empty list.
    return {QStringLiteral("md5(%1)").arg(row),
            QStringLiteral("md5(coalesce((select string_agg(t, '' order by t collate \"C\") from (select %1 as t\r\n"
                           "      from doc_list_columns l where l.doc_category_id = dc.doc_category_id) c), ''))")
                .arg(column),
            QStringLiteral("md5(coalesce((select string_agg(t, '' order by t collate \"C\") from (select %1 as t\r\n"
                           "      from doc_filters f where f.doc_category = dc.doc_category_id) f), ''))")
                .arg(filter)};
}

} // namespace

QString CategoryDigestRow(int n, const TXMLDoc_category_sql& record, const QString& listQuery)
{
    const TCategoryDigests digests = categoryDigests(record, listQuery);
    QStringList groups;
    const TXMLRights rights = record.Rights();
    for (int i = 0; i < rights.Count(); ++i)
        groups << SqlLiteral(rights.Item(i));
    // The number is filled in first and the other five in a single call, so a "%3" inside a code
    // is not taken for a placeholder. A record without groups gets an empty array, and then no
    // right can be found lacking.
    return QStringLiteral("(%1, %2, '%3', '%4', '%5', %6)")
        .arg(n)
        .arg(SqlLiteral(record.Code()), digests.row, digests.columns, digests.filters,
             groups.isEmpty() ? QStringLiteral("'{}'::text[]")
                              : QStringLiteral("array[%1]::text[]").arg(groups.join(QStringLiteral(", "))));
}

QString CategoryDigest(const TXMLDoc_category_sql& record, const QString& listQuery)
{
    const TCategoryDigests digests = categoryDigests(record, listQuery);
    // The digests are hexadecimal text of fixed length, so they join without separators and lose
    // nothing in Latin-1. The order row, columns, filters is the one ReadCategoryTexts joins them
    // in.
    return md5((digests.row + digests.columns + digests.filters).toLatin1());
}

TRowTexts ReadCategoryTexts()
{
    const TCategoryDigestSql digests = categoryDigestSql();
    // Each row gives the code in lower case, which RefreshDocCategories looks up with toLower(),
    // then whether the list query counts as unwritten, then the joined digest. Categories without
    // a code are left out.
    return ReadKeyedTexts(QStringLiteral(
                              "select lower(dc.code::text), dc.sql_str is null or btrim(dc.sql_str, e' \\t\\r\\n') in ('', %1), "
                              "md5(%2 || %3 || %4) from doc_categories dc where dc.code is not null")
                              .arg(SqlLiteral(QString::fromLatin1(kCatalogTextNotWritten)), digests.row, digests.columns,
                                   digests.filters));
}

QString CategoriesDifferingSql(const QStringList& rows)
{
    // The list of rows must not be empty, since VALUES needs at least one. The left join keeps a
    // code without a category: its count is 0, so it is returned, as is a code with two
    // categories. The coalesce to false makes a NULL comparison count as a difference. Groups that
    // s_groups does not have are ignored, and so are rights beyond those the row lists. If the
    // condition from CitextNamesSql is not true, every row is returned.
    const TCategoryDigestSql digests = categoryDigestSql();
    // Codes and group names compare as the citext columns compare them, in
    // lower case, each lowered once.
    return QStringLiteral(
               "with g as materialized (select group_id, lower(group_name::text) as name from s_groups),\r\n"
               "v as materialized (select n, lower(code) as code, row_digest, columns_digest, filters_digest,\r\n"
               "    array(select lower(x) from unnest(groups) x) as groups\r\n"
               "  from (values\r\n  %1) as v (n, code, row_digest, columns_digest, filters_digest, groups))\r\n"
               "select v.n from v left join doc_categories dc on lower(dc.code::text) = v.code\r\n"
               "group by v.n, v.row_digest, v.columns_digest, v.filters_digest, v.groups\r\n"
               "having not coalesce(count(dc.doc_category_id) = 1 and bool_and(\r\n"
               "    %2 = v.row_digest\r\n"
               "    and %3 = v.columns_digest\r\n"
               "    and %4 = v.filters_digest\r\n"
               "    and not exists (select 1 from g where g.name = any (v.groups)\r\n"
               "      and not exists (select 1 from s_users_doc_categories_rights rights\r\n"
               "        where rights.group_id = g.group_id and rights.doc_category_id = dc.doc_category_id))), false)\r\n"
               "  or (%5) is not true\r\n"
               "order by v.n")
        .arg(rows.join(QStringLiteral(",\r\n  ")), digests.row, digests.columns, digests.filters, CitextNamesSql());
}
