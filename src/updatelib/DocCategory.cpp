#include "updatelib/DocCategory.h"

#include "core/Exceptions.h"
#include "core/text/FormatText.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// The text ready to stand between apostrophes in a statement.
QString Txt(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return s;
}

[[noreturn]] void raiseOlderThan107()
{
    throw Exception(QStringLiteral("Функциональность не поддерживается на схемах данных младше 107."));
}

QString severalCategories(const QString& parentCatName, const QString& catName)
{
    return FormatText(QStringLiteral("Найдено несколько категорий \"%0:s/%1:s\"."), {parentCatName, catName});
}

QString categoryNotFound(const QString& first, const QString& second)
{
    return FormatText(QStringLiteral("Категория \"%0:s/%1:s\" не найдена."), {first, second});
}

// Closes the update query when the reader is done, however it ends.
struct QueryCloser
{
    QueryCloser() = default;
    ~QueryCloser() { CloseQuery(); }
    QueryCloser(const QueryCloser&) = delete;
    QueryCloser& operator=(const QueryCloser&) = delete;
};

} // namespace

// ---- TDocCategory ---------------------------------------------------------

void TDocCategory::Create()
{
    throw Exception(
        QStringLiteral("Нельзя использовать конструктор, вместо этого используйте class method CreateDocCategory"));
}

std::unique_ptr<TDocCategory> TDocCategory::CreateDocCategory()
{
    if (ColumnExists(QStringLiteral("doc_categories"), QStringLiteral("parent_category_id")))
        return std::unique_ptr<TDocCategory>(new TNamedDocCategory);
    return std::unique_ptr<TDocCategory>(new TCodedDocCategory);
}

bool TDocCategory::FindOne(const QString& sql, const QString& severalMessage)
{
    FDocCategoryID = -1;
    FParentDocCategoryID = -1;
    QueryCloser closer;
    QSqlQuery& q = OpenQuery(sql);
    if (!q.next())
        return false;
    const int id = q.value(0).toInt();
    if (q.next())
        throw Exception(severalMessage);
    FDocCategoryID = id;
    return true;
}

void TDocCategory::AddColumn(const QString& FieldName, const QString& ColumnName, const QString& SortColumn,
                             int OrderBy)
{
    ExecuteInsertOrUpdateFmt(
        QStringLiteral("insert into doc_list_columns (doc_category_id, field_name, column_name, sort_column, orderby) "
                       "values(%d, '%s', '%s', '%s', %d)"),
        {FDocCategoryID, Txt(FieldName), Txt(ColumnName), Txt(SortColumn), OrderBy}, QString(), {});
}

void TDocCategory::DelColumn(const QString& FieldName)
{
    ExecuteStatementFmt(QStringLiteral("delete from doc_list_columns where doc_category_id = %d and field_name = '%s'"),
                        {FDocCategoryID, Txt(FieldName)});
}

void TDocCategory::RenameColumn(const QString& FieldName, const QString& OldColumnName, const QString& NewColumnName)
{
    ExecuteStatementFmt(QStringLiteral("update doc_list_columns \r\n"
                                       "  set column_name = '%s' \r\n"
                                       "where doc_category_id = %d \r\n"
                                       "  and field_name = '%s' \r\n"
                                       "  and column_name = '%s'"),
                        {Txt(NewColumnName), FDocCategoryID, Txt(FieldName), Txt(OldColumnName)});
}

void TDocCategory::DelAllColumn()
{
    ExecuteStatementFmt(QStringLiteral("delete from doc_list_columns where doc_category_id = %d"), {FDocCategoryID});
}

void TDocCategory::CopyColumns(const QString& DestCatName, const QString& DestParentCatName)
{
    const int current = FDocCategoryID;
    const int currentParent = FParentDocCategoryID;
    bool found = false;
    try {
        found = FindCategory(DestCatName, DestParentCatName);
    } catch (...) {
        FDocCategoryID = current;
        FParentDocCategoryID = currentParent;
        throw;
    }
    const int source = FDocCategoryID;
    FDocCategoryID = current;
    FParentDocCategoryID = currentParent;
    // Without a source there is nothing to put in place of the columns, and a
    // category copied onto itself already has them: keep them in both cases.
    if (!found || source == current)
        return;
    // One text, so that the columns are never left deleted but not copied.
    ExecuteStatementFmt(QStringLiteral("delete\r\n"
                                       "from\r\n"
                                       "  doc_list_columns\r\n"
                                       "where\r\n"
                                       "  doc_category_id = %0:d;\r\n"
                                       "insert into\r\n"
                                       "  doc_list_columns (doc_category_id, field_name, column_name, sort_column, orderby)\r\n"
                                       "select\r\n"
                                       "  %0:d as doc_category_id,\r\n"
                                       "  field_name,\r\n"
                                       "  column_name,\r\n"
                                       "  sort_column,\r\n"
                                       "  orderby\r\n"
                                       "from\r\n"
                                       "  doc_list_columns\r\n"
                                       "where\r\n"
                                       "  doc_category_id = %1:d"),
                        {current, source});
}

void TDocCategory::SetFilter(const QString& FilterMnemonic)
{
    ExecuteInsertOrUpdateFmt(QStringLiteral("insert into doc_filters (doc_category, filter_mnemonic) values (%d, '%s')"),
                             {FDocCategoryID, Txt(FilterMnemonic)}, QString(), {});
}

void TDocCategory::ClearFilters()
{
    ExecuteInsertOrUpdateFmt(QStringLiteral("delete from doc_filters where doc_category =%d"), {FDocCategoryID},
                             QString(), {});
}

void TDocCategory::RenameCategory(const QString& NewCatName)
{
    ExecuteStatementFmt(QStringLiteral("update doc_categories set caption = '%s' where doc_category_id = %d"),
                        {Txt(NewCatName), FDocCategoryID});
}

void TDocCategory::SetDocType(const QString& DocType)
{
    ExecuteStatementFmt(QStringLiteral("update doc_categories set doc_type = '%s' where doc_category_id = %d"),
                        {Txt(DocType), FDocCategoryID});
}

void TDocCategory::UpdateSortOrder(int Value)
{
    ExecuteStatementFmt(QStringLiteral("update doc_categories set sort_order = %d where doc_category_id = %d"),
                        {Value, FDocCategoryID});
}

void TDocCategory::UpdateSQLStr(const QString& Value)
{
    ExecuteStatementFmt(QStringLiteral("update doc_categories set sql_str = '%s' where doc_category_id = %d"),
                        {QuoteSqlText(Value, false, false), FDocCategoryID});
}

void TDocCategory::UpdateSQLStrAccOrSQL(const QString& ValueAcc, const QString& ValueSQL)
{
    Q_UNUSED(ValueAcc);
    UpdateSQLStr(ValueSQL);
}

void TDocCategory::DelCategory()
{
    DelAllColumn();
    ClearFilters();
    ExecuteStatementFmt(QStringLiteral("delete from doc_categories where doc_category_id = %d"), {FDocCategoryID});
}

// ---- TNamedDocCategory ----------------------------------------------------

bool TNamedDocCategory::FindCategory(const QString& CatName, const QString& ParentCatName)
{
    QString condition;
    if (!ParentCatName.isEmpty())
        condition = FormatText(QStringLiteral("and dc.parent_category_id in (select dc2.doc_category_id from "
                                              "doc_categories dc2 where dc2.caption='%s')"),
                               {Txt(ParentCatName)});
    return FindOne(FormatText(QStringLiteral("select dc.doc_category_id from doc_categories dc where dc.caption='%s' %s"),
                              {Txt(CatName), condition}),
                   severalCategories(ParentCatName, CatName));
}

void TNamedDocCategory::CreateCategory(const QString& CatName, const QString& ParentCatName, const QString& SqlStr,
                                       const QString& DocType, int SortOrder)
{
    if (FindCategory(CatName, ParentCatName))
        return;
    const QString sql = QuoteSqlText(SqlStr, false, false);
    QString insert;
    if (!ParentCatName.isEmpty()) {
        if (!FindCategory(ParentCatName, QString()))
            throw Exception(FormatText(QStringLiteral("Не найдена родительская категория \"%s\""), {ParentCatName}));
        FParentDocCategoryID = FDocCategoryID;
        insert = FormatText(QStringLiteral("insert into doc_categories (parent_category_id, caption, sql_str, sort_order, "
                                           "doc_type) values (%d, '%s', '%s', %d, '%s') returning doc_category_id"),
                            {FParentDocCategoryID, Txt(CatName), sql, SortOrder, Txt(DocType)});
    } else {
        insert = FormatText(QStringLiteral("insert into doc_categories (caption, sql_str, sort_order, doc_type) "
                                           "values ('%s', '%s', %d, '%s') returning doc_category_id"),
                            {Txt(CatName), sql, SortOrder, Txt(DocType)});
    }
    // The new row's identity comes from its own insert.
    QueryCloser closer;
    QSqlQuery& q = OpenQuery(insert);
    if (q.next())
        FDocCategoryID = q.value(0).toInt();
}

void TNamedDocCategory::ChangeParentCategory(const QString& CatName, const QString& ParentCatName)
{
    const int moved = FDocCategoryID;
    const int movedParent = FParentDocCategoryID;
    auto restore = [&] {
        FDocCategoryID = moved;
        FParentDocCategoryID = movedParent;
    };
    bool found = false;
    try {
        found = FindCategory(CatName, ParentCatName);
    } catch (...) {
        restore();
        throw;
    }
    if (!found) {
        // The category to move stays the current one.
        restore();
        throw Exception(categoryNotFound(ParentCatName, CatName));
    }
    const int target = FDocCategoryID;
    ExecuteStatementFmt(QStringLiteral("update doc_categories\r\n"
                                       "  set parent_category_id = %d\r\n"
                                       "where\r\n"
                                       "  doc_category_id = %d"),
                        {target, moved});
    FParentDocCategoryID = target;
    FDocCategoryID = moved;
}

bool TNamedDocCategory::FindCategoryByCode(const QString&)
{
    raiseOlderThan107();
}

void TNamedDocCategory::AddCategoryByCode(const QString&)
{
    raiseOlderThan107();
}

void TNamedDocCategory::UpdateCategoryByCode(const QString&)
{
    raiseOlderThan107();
}

void TNamedDocCategory::DelCategoryByCode(const QString&)
{
    raiseOlderThan107();
}

void TNamedDocCategory::CopyColumnsToCategory(const QString&, const QString&)
{
    raiseOlderThan107();
}

// ---- TCodedDocCategory ----------------------------------------------------

bool TCodedDocCategory::FindCategory(const QString& CatName, const QString& ParentCatName)
{
    return FindOne(FormatText(QStringLiteral("select\r\n"
                                             "  dc.doc_category_id\r\n"
                                             "from\r\n"
                                             "  doc_categories dc\r\n"
                                             "where\r\n"
                                             "  dc.parent_code = \r\n"
                                             "  (select\r\n"
                                             "     code\r\n"
                                             "   from\r\n"
                                             "     doc_categories\r\n"
                                             "   where\r\n"
                                             "     caption='%0:s')\r\n"
                                             "  and dc.caption = '%1:s'"),
                              {Txt(ParentCatName), Txt(CatName)}),
                   severalCategories(ParentCatName, CatName));
}

void TCodedDocCategory::CreateCategory(const QString&, const QString&, const QString&, const QString&, int)
{
    throw Exception(QStringLiteral("Функциональность не поддерживается на схемах данных старше 106."));
}

void TCodedDocCategory::ChangeParentCategory(const QString& CatName, const QString& ParentCatName)
{
    QString code;
    int id = -1;
    {
        QueryCloser closer;
        QSqlQuery& q = OpenQueryFmt(QStringLiteral("select\r\n"
                                                   "  doc_categories.code,\r\n"
                                                   "  doc_categories.doc_category_id\r\n"
                                                   "from\r\n"
                                                   "  doc_categories doc_categories\r\n"
                                                   "  join doc_categories parent_doc_categories on "
                                                   "doc_categories.parent_code = parent_doc_categories.code\r\n"
                                                   "where\r\n"
                                                   "  doc_categories.caption = '%0:s'\r\n"
                                                   "  and parent_doc_categories.caption = '%1:s'"),
                                    {Txt(CatName), Txt(ParentCatName)});
        if (!q.next())
            throw Exception(categoryNotFound(ParentCatName, CatName));
        code = q.value(0).toString();
        id = q.value(1).toInt();
        if (q.next())
            throw Exception(severalCategories(ParentCatName, CatName));
    }
    ExecuteStatementFmt(QStringLiteral("update\r\n"
                                       "  doc_categories\r\n"
                                       "set\r\n"
                                       "  parent_code = '%0:s'\r\n"
                                       "where\r\n"
                                       "  doc_category_id = %1:d"),
                        {Txt(code), FDocCategoryID});
    FParentDocCategoryID = id;
}

bool TCodedDocCategory::FindCategoryByCode(const QString& Code)
{
    return FindOne(FormatText(QStringLiteral("select\r\n"
                                             "  dc.doc_category_id\r\n"
                                             "from\r\n"
                                             "  doc_categories dc\r\n"
                                             "where\r\n"
                                             "  dc.code='%s'"),
                              {Txt(Code)}),
                   FormatText(QStringLiteral("Найдено несколько категорий \"%0:s\"."), {Code}));
}

void TCodedDocCategory::AddCategoryByCode(const QString& Code)
{
    SQLStatements().AddDocCategory(Code);
}

void TCodedDocCategory::UpdateCategoryByCode(const QString& Code)
{
    SQLStatements().UpdateDocCategory(Code);
}

void TCodedDocCategory::DelCategoryByCode(const QString& Code)
{
    const QVariantList args{Txt(Code)};
    ExecuteStatementFmt(QStringLiteral("delete\r\n"
                                       "from\r\n"
                                       "  doc_list_columns\r\n"
                                       "using\r\n"
                                       "  doc_categories doc_categories\r\n"
                                       "where\r\n"
                                       "  doc_list_columns.doc_category_id = doc_categories.doc_category_id\r\n"
                                       "  and doc_categories.code = '%s'"),
                        args);
    ExecuteStatementFmt(QStringLiteral("delete\r\n"
                                       "from\r\n"
                                       "  doc_filters\r\n"
                                       "using\r\n"
                                       "  doc_categories doc_categories\r\n"
                                       "where\r\n"
                                       "  doc_filters.doc_category = doc_categories.doc_category_id\r\n"
                                       "  and doc_categories.code = '%s'"),
                        args);
    ExecuteStatementFmt(QStringLiteral("delete\r\n"
                                       "from\r\n"
                                       "  doc_categories\r\n"
                                       "where\r\n"
                                       "  code = '%s'"),
                        args);
}

void TCodedDocCategory::CopyColumnsToCategory(const QString& SourceCode, const QString& DestCode)
{
    // The receiving category is emptied only when a source category exists and
    // is not the receiving one itself; one text, so that the columns are never
    // left deleted but not copied.
    ExecuteStatementFmt(
        QStringLiteral("delete from\r\n"
                       "  doc_list_columns\r\n"
                       "using\r\n"
                       "  doc_categories dest_doc_categories\r\n"
                       "where\r\n"
                       "  doc_list_columns.doc_category_id = dest_doc_categories.doc_category_id\r\n"
                       "  and dest_doc_categories.code = '%1:s'\r\n"
                       "  and exists (select 1 from doc_categories source_doc_categories\r\n"
                       "              where source_doc_categories.code = '%0:s')\r\n"
                       "  and not exists (select 1 from doc_categories source_doc_categories\r\n"
                       "                  where source_doc_categories.code = '%0:s'\r\n"
                       "                    and source_doc_categories.doc_category_id = dest_doc_categories.doc_category_id);\r\n"
                       "insert into\r\n"
                       "  doc_list_columns (doc_category_id, field_name, column_name, sort_column, orderby)\r\n"
                       "select\r\n"
                       "  dest_doc_categories.doc_category_id, \r\n"
                       "  doc_list_columns.field_name,\r\n"
                       "  doc_list_columns.column_name,\r\n"
                       "  doc_list_columns.sort_column,\r\n"
                       "  doc_list_columns.orderby\r\n"
                       "from\r\n"
                       "  doc_categories dest_doc_categories,\r\n"
                       "  doc_list_columns doc_list_columns\r\n"
                       "  inner join doc_categories source_doc_categories on doc_list_columns.doc_category_id = "
                       "source_doc_categories.doc_category_id\r\n"
                       "where \r\n"
                       "  source_doc_categories.code = '%0:s'\r\n"
                       "  and dest_doc_categories.code = '%1:s'\r\n"
                       "  and dest_doc_categories.doc_category_id <> source_doc_categories.doc_category_id"),
        {Txt(SourceCode), Txt(DestCode)});
}

// ---- Global routines ------------------------------------------------------

void SetCategorySql(const QString& CatName, const QString& ParentCatName, const QString& SqlStr)
{
    const std::unique_ptr<TDocCategory> category = TDocCategory::CreateDocCategory();
    if (!category->FindCategory(CatName, ParentCatName))
        throw Exception(categoryNotFound(CatName, ParentCatName));
    category->UpdateSQLStr(SqlStr);
}

void DeleteDocCategoryByCaption(const QString& CatName, const QString& ParentCatName)
{
    int id = -1;
    {
        QueryCloser closer;
        QSqlQuery& q = !ParentCatName.isEmpty()
            ? OpenQueryFmt(QStringLiteral("select\r\n"
                                          "  doc_categories.doc_category_id\r\n"
                                          "from\r\n"
                                          "  doc_categories doc_categories,\r\n"
                                          "  doc_categories parent_doc_categories\r\n"
                                          "where\r\n"
                                          "  doc_categories.caption = '%s'\r\n"
                                          "  and doc_categories.parent_code = parent_doc_categories.code\r\n"
                                          "  and parent_doc_categories.caption = '%s'"),
                           {Txt(CatName), Txt(ParentCatName)})
            : OpenQueryFmt(QStringLiteral("select\r\n"
                                          "  doc_category_id\r\n"
                                          "from\r\n"
                                          "  doc_categories\r\n"
                                          "where\r\n"
                                          "  parent_code is null\r\n"
                                          "  and caption = '%s'"),
                           {Txt(CatName)});
        if (!q.next())
            return;
        id = q.value(0).toInt();
    }
    DeleteDocCategoryById(id);
}

void DeleteDocCategoryById(int DocCategoryId)
{
    static const char* const deletes[] = {
        "delete from\r\n  doc_category_doc_type_codes\r\nwhere\r\n  doc_category_id = %d",
        "delete from\r\n  s_users_doc_categories_rights\r\nwhere\r\n  doc_category_id = %d",
        "delete from\r\n  doc_list_columns\r\nwhere\r\n  doc_category_id = %d",
        "delete from\r\n  doc_filters\r\nwhere\r\n  doc_category = %d",
        "delete from\r\n  doc_categories\r\nwhere\r\n  doc_category_id = %d",
    };
    for (const char* statement : deletes)
        ExecuteStatementFmt(QString::fromLatin1(statement), {DocCategoryId});
}

void UpdateAllDocCategories()
{
    SQLStatements().UpdateDocCategories();
}

void AddDocCategoryByCode(const QString& Code)
{
    TDocCategory::CreateDocCategory()->AddCategoryByCode(Code);
}

void UpdateDocCategoryByCode(const QString& Code)
{
    TDocCategory::CreateDocCategory()->UpdateCategoryByCode(Code);
}
