/*
 * Writes document categories from the statement catalog into the database, and falls back to a
 * partial write when a category's list query is still the not-written marker. The public functions
 * find the catalog record or records and pass them on; the full update is tried first, and only
 * its ECatalogTextNotWritten leads to the fallback, which builds its own SQL. The fallback must
 * make the category row first, because columns, filters and rights find their category through its
 * code. No transaction is opened here, so statements that ran before an exception are left to the
 * caller.
 */
#include "updatelib/steps/CatalogCategoryRebuild.h"

#include "core/Exceptions.h"
#include "core/text/FormatText.h"
#include "updatelib/SqlNames.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"

#include <QStringList>

namespace {

QString YesNo(bool value)
{
    return value ? QStringLiteral("Y") : QStringLiteral("N");
}

// The comparison is exact, letter case included, and the first record with the code wins.
TXMLDoc_category_sql CatalogRecord(const QString& code)
{
    const TXMLDoc_category_sqls categories = SQLStatements().SqlStatements().Doc_category_sqls();
    for (int i = 0; i < categories.Count(); ++i) {
        const TXMLDoc_category_sql record = categories.Item(i);
        if (record.Code() == code)
            return record;
    }
    throw Exception(FormatText(QStringLiteral("Категория с кодом \"%s\" не найдена в файле описаний."), {code}));
}

// Everything of the category but its list query (and its columns when the
// catalog does not list them).
void WriteCategoryWithoutQuery(const TXMLDoc_category_sql& record)
{
    const QString code = SqlLiteral(record.Code());
    // The insert does nothing when the row exists, so a stored query survives and a second run
    // makes no duplicate. Afterwards the row is certain to be there for the update.
    ExecuteStatement(QStringLiteral("insert into doc_categories (code, sql_str) select %1, %2 "
                                    "where not exists (select 1 from doc_categories where code = %1)")
                         .arg(code, SqlLiteral(QString::fromLatin1(kCatalogTextNotWritten))));
    // Each further arg() call fills the lowest numbers still open: the first takes %1 to %3, the
    // sort order %4, the flags %5 and %6. An empty parent code is stored as null.
    ExecuteStatement(QStringLiteral("update doc_categories set caption = %2, parent_code = nullif(%3, ''), "
                                    "sort_order = %4, expandable = %5, tuneable = %6 where code = %1")
                         .arg(code, SqlLiteral(record.Name()), SqlLiteral(record.Parent_code()))
                         .arg(record.Sort_order())
                         .arg(SqlLiteral(YesNo(record.Expandable())), SqlLiteral(YesNo(record.Tuneable()))));

    const TXMLColumns columns = record.Columns();
    // An empty column list means the catalog has not described them yet, so the stored ones are
    // replaced only when there is something to put in their place.
    if (columns.Count() > 0) {
        ExecuteStatement(QStringLiteral("delete from doc_list_columns using doc_categories "
                                        "where doc_list_columns.doc_category_id = doc_categories.doc_category_id "
                                        "and doc_categories.code = %1")
                             .arg(code));
        QStringList rows;
        for (int i = 0; i < columns.Count(); ++i) {
            const TXMLColumn column = columns.Item(i);
            // The leading number is the position in the catalog: two columns give "(0, ...), (1,
            // ...)". The insert sorts by it, since a joined values list has no guaranteed order,
            // and does not store it.
            rows << QStringLiteral("(%1, %2, %3, nullif(%4, ''), %5)")
                        .arg(i)
                        .arg(SqlLiteral(column.Field_name()), SqlLiteral(column.Column_name()),
                             SqlLiteral(column.Sort_column()))
                        .arg(column.Orderby());
        }
        ExecuteStatement(QStringLiteral("insert into doc_list_columns (doc_category_id, field_name, column_name, "
                                        "sort_column, orderby) select doc_categories.doc_category_id, c.field_name, "
                                        "c.column_name, c.sort_column, c.orderby from doc_categories, (values %2) as "
                                        "c (n, field_name, column_name, sort_column, orderby) "
                                        "where doc_categories.code = %1 order by c.n")
                             .arg(code, rows.join(QStringLiteral(", "))));
    } else {
        LogLine(QStringLiteral("[предупреждение] Колонки категории \"%1\" в файле описаний ещё не написаны (заглушка): "
                               "сохранённые колонки оставлены как были.")
                    .arg(record.Code()));
    }

    // Unlike the columns, filters are cleared in any case: a category without filters in the
    // catalog ends up with none.
    ExecuteStatement(QStringLiteral("delete from doc_filters using doc_categories "
                                    "where doc_filters.doc_category = doc_categories.doc_category_id "
                                    "and doc_categories.code = %1")
                         .arg(code));
    const TXMLFilters filters = record.Filters();
    // "values" with no rows is not valid SQL, so the insert is skipped for an empty list.
    if (filters.Count() > 0) {
        QStringList rows;
        for (int i = 0; i < filters.Count(); ++i) {
            const TXMLFilter filter = filters.Item(i);
            rows << QStringLiteral("(%1, %2, nullif(%3, ''))")
                        .arg(i)
                        .arg(SqlLiteral(filter.Filter_mnemonic()), SqlLiteral(filter.Filter_field()));
        }
        ExecuteStatement(QStringLiteral("insert into doc_filters (doc_category, filter_mnemonic, filter_field) "
                                        "select doc_categories.doc_category_id, f.filter_mnemonic, f.filter_field "
                                        "from doc_categories, (values %2) as f (n, filter_mnemonic, filter_field) "
                                        "where doc_categories.code = %1 order by f.n")
                             .arg(code, rows.join(QStringLiteral(", "))));
    }

    // A category must name at least one group, and an empty "in ()" would not be valid SQL either.
    // By this point the row, columns and filters have already been written.
    const TXMLRights rights = record.Rights();
    if (rights.Count() == 0)
        throw Exception(FormatText(QStringLiteral("Категория \"%0:s\" (%1:s) не содержит информации о правах."),
                                   {record.Name(), record.Code()}));
    QStringList groups;
    for (int i = 0; i < rights.Count(); ++i)
        groups << SqlLiteral(rights.Item(i));
    // Rights are only added: groups that hold the right already are passed over, and rights of
    // groups the catalog does not name remain. A catalog group without a row in s_groups is
    // skipped silently.
    ExecuteStatement(QStringLiteral("insert into s_users_doc_categories_rights (group_id, doc_category_id) "
                                    "select s_groups.group_id, doc_categories.doc_category_id "
                                    "from s_groups, doc_categories "
                                    "where doc_categories.code = %1 and s_groups.group_name in (%2) "
                                    "and not exists (select 1 from s_users_doc_categories_rights rights "
                                    "where rights.group_id = s_groups.group_id "
                                    "and rights.doc_category_id = doc_categories.doc_category_id)")
                         .arg(code, groups.join(QStringLiteral(", "))));
    LogLine(QStringLiteral("[предупреждение] Запрос категории \"%1\" в файле описаний ещё не написан (заглушка): "
                           "сохранённый запрос оставлен как был.")
                .arg(record.Code()));
}

// Any exception other than the marker's passes through to the caller, as does one raised by the
// fallback itself.
void RebuildRecord(const TXMLDoc_category_sql& record)
{
    try {
        SQLStatements().UpdateDocCategory(record.Code());
    } catch (const ECatalogTextNotWritten&) {
        WriteCategoryWithoutQuery(record);
    }
}

} // namespace

void RebuildCatalogCategory(const QString& code)
{
    RebuildRecord(CatalogRecord(code));
}

// An exception for one category ends the loop, leaving those after it unwritten.
void RebuildAllCatalogCategories()
{
    const TXMLDoc_category_sqls categories = SQLStatements().SqlStatements().Doc_category_sqls();
    for (int i = 0; i < categories.Count(); ++i)
        RebuildRecord(categories.Item(i));
}

// Searches by itself because CatalogRecord raises for an unknown code. Only the missing code is
// tolerated; errors while writing a listed category still reach the caller.
void RebuildCatalogCategoryIfListed(const QString& code)
{
    const TXMLDoc_category_sqls categories = SQLStatements().SqlStatements().Doc_category_sqls();
    for (int i = 0; i < categories.Count(); ++i) {
        const TXMLDoc_category_sql record = categories.Item(i);
        if (record.Code() == code) {
            RebuildRecord(record);
            // Leaving here keeps the warning below for the case where no record matched.
            return;
        }
    }
    LogLine(QStringLiteral("[предупреждение] Категории с кодом \"%1\" нет в файле описаний: категория не обновлена.")
                .arg(code));
}
