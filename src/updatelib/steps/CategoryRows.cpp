/*
 * Writes and deletes rows of doc_categories and the tables that hang on them, for databases where
 * categories link to their parent by id. Deletes come in two forms that must stay equal: a
 * PL/pgSQL piece that collects a whole subtree and removes it table by table, and a recursive
 * version with single statements that serves as its fallback. The functions for any model look at
 * the schema on each call and pick between these deletes and the ones by code. A change to what
 * belongs to a category has to be made in both forms.
 */
#include "updatelib/steps/CategoryRows.h"

#include "core/data/SqlDialect.h"
#include "updatelib/DocCategory.h"
#include "updatelib/KeptPlpgsql.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/TransitListQuery.h"
#include "updatelib/steps/TransitRegistrationHelpers.h"

#include <QSqlQuery>
#include <QStringList>

#include <vector>

namespace {

QString parentSql(int parentId)
{
    return parentId > 0 ? QString::number(parentId) : QStringLiteral("null");
}

// Reads all ids and closes the query before returning, so that a caller can go on to open further
// queries for each id, as the recursive delete does.
std::vector<int> ids(const QString& sql)
{
    std::vector<int> result;
    QSqlQuery& q = OpenQuery(sql);
    while (q.next())
        result.push_back(q.value(0).toInt());
    CloseQuery();
    return result;
}

} // namespace

void UpsertFixedDocCategory(int id, int parentId, const QString& caption, const QString& sql, int sortOrder,
                            const QString& docType)
{
    const QString insert = QStringLiteral("insert into doc_categories (doc_category_id, parent_category_id, caption, "
                                          "sql_str, image_index, sort_order, doc_type) values (%1, %2, %3, %4, 0, %5, %6)")
                               .arg(id)
                               .arg(parentSql(parentId), TextToSQL(caption), TextToSQL(sql))
                               .arg(sortOrder)
                               .arg(TextToSQL(docType));
    // Unlike the insert, which sets image_index to 0, the update does not touch that column, so an
    // existing row keeps its image.
    const QString update = QStringLiteral("update doc_categories set parent_category_id = %1, caption = %2, sql_str = %3, "
                                          "sort_order = %4, doc_type = %5 where doc_category_id = %6")
                               .arg(parentSql(parentId), TextToSQL(caption), TextToSQL(sql))
                               .arg(sortOrder)
                               .arg(TextToSQL(docType))
                               .arg(id);
    ExecuteInsertOrUpdate(insert, update);
    // The sequence moves with the kept statements (it only reads and changes rows).
    const QString moveSequence = QStringLiteral("setval(pg_get_serial_sequence('doc_categories', 'doc_category_id'), "
                                                "greatest((select max(doc_category_id) from doc_categories), 1))");
    // The same setval call is wrapped twice: PL/pgSQL needs "perform" to discard a result, while a
    // statement sent alone needs "select".
    ExecuteOrKeepBlock(QStringLiteral("perform %1;").arg(moveSequence),
                       [moveSequence] { ExecuteStatement(QStringLiteral("select ") + moveSequence); });
}

void AddListColumn(int categoryId, const QString& fieldName, const QString& columnName, const QString& sortColumn)
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into doc_list_columns (doc_category_id, field_name, column_name, "
                                         "sort_column) values (%1, %2, %3, %4)")
                              .arg(categoryId)
                              .arg(TextToSQL(fieldName), TextToSQL(columnName), TextToSQL(sortColumn)),
                          QString());
}

void ReplaceFilters(int categoryId, const QStringList& mnemonics)
{
    // The old filters go first, so an empty list leaves the category with no filters. Mnemonics
    // are inserted as given, without removing repeats.
    ExecuteStatement(QStringLiteral("delete from doc_filters where doc_category = %1").arg(categoryId));
    for (const QString& m : mnemonics)
        ExecuteStatement(QStringLiteral("insert into doc_filters (doc_category, filter_mnemonic) values(%1, %2)")
                             .arg(categoryId)
                             .arg(TextToSQL(m)));
}

namespace {

// DeleteCaptionCategoryById one statement at a time.
void DeleteCaptionCategoryByIdAlone(int id)
{
    // The comparison stops endless recursion on a category that is recorded as its own parent.
    for (int child : ids(QStringLiteral("select doc_category_id from doc_categories where parent_category_id = %1").arg(id)))
        if (child != id)
            DeleteCaptionCategoryByIdAlone(child);
    QStringList deletes{QStringLiteral("delete from doc_list_columns where doc_category_id = %1"),
                        QStringLiteral("delete from doc_filters where doc_category = %1")};
    // Checked first because a delete from a table that does not exist would raise.
    if (TableExists(QStringLiteral("s_users_doc_categories_rights")))
        deletes << QStringLiteral("delete from s_users_doc_categories_rights where doc_category_id = %1");
    // Comes last, so the rows that refer to the category are gone before the category itself.
    deletes << QStringLiteral("delete from doc_categories where doc_category_id = %1");
    for (const QString& d : deletes)
        ExecuteStatement(d.arg(id));
}

// The same deletes as PL/pgSQL, for the categories the select of ids gives
// and everything under them: the rows that go are the ones that
// DeleteCaptionCategoryByIdAlone of each takes away.
QString DeleteCaptionCategoriesPlpgsql(const QString& rootIds)
{
    // For root 10 with child 11 and grandchild 12 the array becomes {10, 11, 12}. "union" rather
    // than "union all" drops ids already seen, which also ends the recursion when parents form a
    // loop. If the select finds no root, array_agg gives null, "= any (null)" is true for no row,
    // and nothing is deleted.
    QString text = QStringLiteral("declare\nzelt_ids integer[];\nbegin\n"
                                  "with recursive subtree (id) as (%1 union select c.doc_category_id from doc_categories c "
                                  "join subtree on c.parent_category_id = subtree.id) "
                                  "select array_agg(id) into zelt_ids from subtree;\n"
                                  "delete from doc_list_columns where doc_category_id = any (zelt_ids);\n"
                                  "delete from doc_filters where doc_category = any (zelt_ids);\n")
                       .arg(rootIds);
    // The table is looked for while the text is being built, not when the piece runs.
    if (TableExists(QStringLiteral("s_users_doc_categories_rights")))
        text += QStringLiteral("delete from s_users_doc_categories_rights where doc_category_id = any (zelt_ids);\n");
    return text + QStringLiteral("delete from doc_categories where doc_category_id = any (zelt_ids);\nend;");
}

} // namespace

void DeleteCaptionCategoryById(int id)
{
    // The id is taken as a root without checking that its row exists, so children that still point
    // to it are deleted too. The fallback behaves the same way.
    ExecutePlpgsqlPiece(DeleteCaptionCategoriesPlpgsql(QStringLiteral("select %1").arg(id)),
                        [id] { DeleteCaptionCategoryByIdAlone(id); });
}

void DeleteCaptionCategory(const QString& caption, const QString& parentCaption)
{
    // Captions need not be unique: every category that matches is deleted with its subtree.
    // Without a parent caption only rows whose parent is null match, so a nested category of the
    // same caption stays.
    const QString sql = parentCaption.isEmpty()
        ? QStringLiteral("select doc_category_id from doc_categories where parent_category_id is null and caption = %1")
              .arg(TextToSQL(caption))
        : QStringLiteral("select c.doc_category_id from doc_categories c inner join doc_categories p on "
                         "p.doc_category_id = c.parent_category_id where c.caption = %1 and p.caption = %2")
              .arg(TextToSQL(caption), TextToSQL(parentCaption));
    ExecutePlpgsqlPiece(DeleteCaptionCategoriesPlpgsql(sql), [sql] {
        for (int id : ids(sql))
            DeleteCaptionCategoryByIdAlone(id);
    });
}

void UpsertTransitCategory(int id, int parentId, const QString& caption, int sortOrder, const QString& condition,
                           bool withAgreement)
{
    // The condition is appended as raw SQL after "and". One that contains "or" must bring its own
    // parentheses: "a or b" would read as (TRANZIT and a) or b and let other document types into
    // the list.
    UpsertFixedDocCategory(id, parentId, caption,
                           TransitListQuery(withAgreement) + QStringLiteral("where d.doc_type='TRANZIT' and ") + condition,
                           sortOrder, QStringLiteral("TRANZIT"));
    AddTransitDocListColumnsWithType(id);
}

namespace {

bool captionModel()
{
    // The parent_category_id column is what tells the models apart. It is probed afresh on each
    // call, so the answer follows a schema change made between two calls.
    return ColumnExists(QStringLiteral("doc_categories"), QStringLiteral("parent_category_id"));
}

} // namespace

void DeleteDocCategoryByCaptionInAnyModel(const QString& caption, const QString& parentCaption)
{
    if (captionModel())
        DeleteCaptionCategory(caption, parentCaption);
    else
        DeleteDocCategoryByCaption(caption, parentCaption);
}

void DeleteDocCategoryByIdInAnyModel(int id)
{
    if (captionModel())
        DeleteCaptionCategoryById(id);
    else
        DeleteDocCategoryById(id);
}
