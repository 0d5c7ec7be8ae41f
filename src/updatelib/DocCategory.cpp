/*
 * Edits document categories, with their list columns and filters, for two schema models: one
 * linking categories to parents by id, the other by code. CreateDocCategory picks the model; then
 * a lookup sets the current category and the edit methods change it at once. Alternatively
 * EditIfFound, EditOrRaise or EditCreated run a callback in which the same edit methods merely
 * record their work, and Record sends the lookup and the edits as one PL/pgSQL piece. Each
 * recorded edit exists twice, as text using a variable for the id and as a replay taking a real
 * id, and the two must keep the same effect.
 */
#include "updatelib/DocCategory.h"

#include "core/Exceptions.h"
#include "core/text/FormatText.h"
#include "updatelib/KeptPlpgsql.h"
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
    // Doubling keeps the apostrophe inside the literal: "d'or" becomes "d''or". The result has no
    // enclosing apostrophes, so the formats supply them.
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
    // A destructor does it because the readers also leave by an early return or by throwing
    // between reading rows.
    ~QueryCloser() { CloseQuery(); }
    QueryCloser(const QueryCloser&) = delete;
    QueryCloser& operator=(const QueryCloser&) = delete;
};

// Runs a select of doc_category_id values; zero rows: false; one row: its id,
// true; more: raises the message.
bool findOneId(const QString& sql, const QString& severalMessage, int& id)
{
    QueryCloser closer;
    QSqlQuery& q = OpenQuery(sql);
    if (!q.next())
        return false;
    // The id is written before the second row is looked for, so after a throw it holds the first
    // row's value. Callers must use it only when true is returned.
    id = q.value(0).toInt();
    if (q.next())
        throw Exception(severalMessage);
    return true;
}

// The name under which the recorded operations find the category's id.
const QString kRecordedId = QStringLiteral("zelt_category_id");

// The columns of the category of id source in place of those of the category
// of id current: one text, so that the columns are never left deleted but not
// copied.
QString copyColumnsSql(const QString& current, const QString& source)
{
    // The current id appears twice, in the delete and as the constant the copied rows get. The two
    // ids must differ: with the same one the delete would remove the very rows the insert is to
    // read. Callers check this first.
    return FormatText(QStringLiteral("delete\r\n"
                                     "from\r\n"
                                     "  doc_list_columns\r\n"
                                     "where\r\n"
                                     "  doc_category_id = %0:s;\r\n"
                                     "insert into\r\n"
                                     "  doc_list_columns (doc_category_id, field_name, column_name, sort_column, orderby)\r\n"
                                     "select\r\n"
                                     "  %0:s as doc_category_id,\r\n"
                                     "  field_name,\r\n"
                                     "  column_name,\r\n"
                                     "  sort_column,\r\n"
                                     "  orderby\r\n"
                                     "from\r\n"
                                     "  doc_list_columns\r\n"
                                     "where\r\n"
                                     "  doc_category_id = %1:s"),
                      {current, source});
}

// An insert whose duplicate key keeps the row that is there, as PL/pgSQL:
// skipped by the insert itself where the database lets it (as the kept
// statements of the update context do), else caught.
QString insertOrKeepPlpgsql(const QString& sql)
{
    // Only an insert can take the clause. Other texts, such as the delete of ClearFilters, go to
    // the block with the exception handler.
    if (sql.startsWith(QLatin1String("insert"), Qt::CaseInsensitive) && ConflictClauseSkipsDuplicates())
        return sql + QStringLiteral(" on conflict do nothing;\n");
    // The inner block confines the failure: a duplicate key undoes this one operation, and the
    // operations around it in the piece go on.
    return QStringLiteral("begin\n%1;\nexception when unique_violation then\nnull;\nend;\n").arg(sql);
}

// PL/pgSQL that counts the rows of a select of doc_category_id values into
// zelt_categories and keeps the id of one of them as the category's id.
QString countFoundPlpgsql(const QString& findSql)
{
    // Without grouping, the aggregates give exactly one row even when nothing matches: the count
    // is then 0 and the id null. With several matches the id is merely the lowest, so the text
    // that follows has to test the count before it uses the id.
    return QStringLiteral("select count(*), min(found.doc_category_id) into zelt_categories, %1 from (%2) found;\n")
        .arg(kRecordedId, findSql);
}

// PL/pgSQL that finds the category (zelt_categories = 1 when found), raising
// when there are several, and, with raiseWhenMissing, when there is none.
// What is raised matters not: a piece that fails runs again one by one.
QString findPlpgsql(const QString& findSql, bool raiseWhenMissing)
{
    // After this text zelt_categories is 0 or 1, and the caller's text branches on that. Both
    // variables it fills are declared by Record, so it works only inside such a piece.
    QString text = countFoundPlpgsql(findSql)
        + QStringLiteral("if zelt_categories > 1 then\nraise exception 'several categories';\nend if;\n");
    if (raiseWhenMissing)
        text += QStringLiteral("if zelt_categories = 0 then\nraise exception 'no category';\nend if;\n");
    return text;
}

QString namedFindSql(const QString& CatName, const QString& ParentCatName)
{
    // The parent is looked up by its key for each category of the caption
    // (few): "offset 0" keeps the server from joining the two scans, which
    // compares every category's caption twice, in letter-case-blind text,
    // the dearest part of the lookup.
    QString condition;
    // Without a parent caption the condition stays empty, and the category is then found by its
    // caption at whatever level it stands, not just at the top.
    if (!ParentCatName.isEmpty())
        condition = FormatText(QStringLiteral("and exists (select 1 from doc_categories dc2 where dc2.doc_category_id = "
                                              "dc.parent_category_id and dc2.caption='%s' offset 0)"),
                               {Txt(ParentCatName)});
    return FormatText(QStringLiteral("select dc.doc_category_id from doc_categories dc where dc.caption='%s' %s"),
                      {Txt(CatName), condition});
}

// The insert of a caption-model category (under the parent of that id, when
// there is a parent caption) that gives back the new id.
QString namedInsertSql(const QString& CatName, const QString& ParentCatName, const QString& SqlStr,
                       const QString& DocType, int SortOrder, const QString& parentId)
{
    const QString sql = QuoteSqlText(SqlStr, false, false);
    // The parent's id comes as text, so it can be a number ("17") or the name of a PL/pgSQL
    // variable. Without a parent caption it is not used, and parent_category_id is left out of the
    // insert.
    if (!ParentCatName.isEmpty())
        return FormatText(QStringLiteral("insert into doc_categories (parent_category_id, caption, sql_str, sort_order, "
                                         "doc_type) values (%s, '%s', '%s', %d, '%s') returning doc_category_id"),
                          {parentId, Txt(CatName), sql, SortOrder, Txt(DocType)});
    return FormatText(QStringLiteral("insert into doc_categories (caption, sql_str, sort_order, doc_type) "
                                     "values ('%s', '%s', %d, '%s') returning doc_category_id"),
                      {Txt(CatName), sql, SortOrder, Txt(DocType)});
}

QString parentNotFound(const QString& ParentCatName)
{
    return FormatText(QStringLiteral("Не найдена родительская категория \"%s\""), {ParentCatName});
}

// CreateCategory of the caption model, one statement at a time: the id of the
// category found or made; parentId is the parent's where it was made under
// one, else -1.
int createNamedCategory(const QString& CatName, const QString& ParentCatName, const QString& SqlStr,
                        const QString& DocType, int SortOrder, int& parentId)
{
    // It must be -1 on the early return too: a category that is already there reports no parent,
    // even when it was looked up under one.
    parentId = -1;
    int id = -1;
    // A category that is there is returned as it stands: the SQL text, document type and sort
    // order given apply to a new row and do not update an old one.
    if (findOneId(namedFindSql(CatName, ParentCatName), severalCategories(ParentCatName, CatName), id))
        return id;
    if (!ParentCatName.isEmpty()) {
        // The parent is looked up by caption alone. None or several of that caption raise before
        // the insert, so no category is made under a doubtful parent.
        if (!findOneId(namedFindSql(ParentCatName, QString()), severalCategories(QString(), ParentCatName), parentId)) {
            parentId = -1;
            throw Exception(parentNotFound(ParentCatName));
        }
    }
    // The new row's identity comes from its own insert.
    QueryCloser closer;
    // The insert is opened as a query because its returning clause yields a row. The closer
    // declared before it closes the query once the id has been read.
    QSqlQuery& q = OpenQuery(namedInsertSql(CatName, ParentCatName, SqlStr, DocType, SortOrder, QString::number(parentId)));
    // An insert that gives back no row, as when a trigger suppresses it, yields -1 in place of an
    // id.
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

// ---- TDocCategory ---------------------------------------------------------

void TDocCategory::Create()
{
    throw Exception(
        QStringLiteral("Нельзя использовать конструктор, вместо этого используйте class method CreateDocCategory"));
}

std::unique_ptr<TDocCategory> TDocCategory::CreateDocCategory()
{
    // The parent_category_id column tells the models apart: where it exists categories are linked
    // by id and found by caption, otherwise they are linked through parent_code and can also be
    // addressed by their code.
    if (ColumnExists(QStringLiteral("doc_categories"), QStringLiteral("parent_category_id")))
        return std::unique_ptr<TDocCategory>(new TNamedDocCategory);
    return std::unique_ptr<TDocCategory>(new TCodedDocCategory);
}

bool TDocCategory::FindOne(const QString& sql, const QString& severalMessage)
{
    // Both ids are cleared before the query runs, so a lookup that finds nothing or raises leaves
    // -1 and not the previous category, which later edits would otherwise change.
    RefuseWhileRecording();
    FDocCategoryID = -1;
    FParentDocCategoryID = -1;
    int id = -1;
    if (!findOneId(sql, severalMessage, id))
        return false;
    FDocCategoryID = id;
    return true;
}

void TDocCategory::RefuseWhileRecording() const
{
    // During recording the category's id is not known yet, as the server finds it when the piece
    // runs. A lookup or another recording started now would need an answer at once and would
    // overwrite the current ids.
    if (FRecorded)
        throw EAssertionFailed(QStringLiteral("Операция с категорией ждёт ответа сервера внутри EditIfFound."));
}

void TDocCategory::Edit(TEditKind kind, const std::function<QString(const QString& id)>& text)
{
    // Both paths share this: an immediate edit calls it here, and a replay calls it later with the
    // id found. It is captured by value, so it outlives this call.
    const auto run = [kind](const QString& sql) {
        if (kind != TEditKind::InsertOrKeep)
            ExecuteStatement(sql);
        else
            ExecuteInsertOrUpdate(sql, QString());
    };
    // Outside a recording the statement is built for the current id and runs straight away. The
    // text function takes the id as text for that reason: it gets a number here and a variable
    // name below.
    if (!FRecorded) {
        run(text(QString::number(FDocCategoryID)));
        return;
    }
    // A trigger or a rule could make the change report no row for a category
    // that is there: then the lookup stays a statement of its own.
    if (kind == TEditKind::CategoryRow && FRecorded->plpgsql.isEmpty() && !FRecorded->foundBy.isEmpty()
        && ConflictClauseSkipsDuplicates())
        FRecorded->firstFinds = text(QStringLiteral("any (array(%1))").arg(FRecorded->foundBy))
            + QStringLiteral(" returning doc_category_id into %1;\n").arg(kRecordedId);
    // The ordinary form is recorded even when firstFinds has just been set, so the first entry
    // then duplicates it. EditFound relies on this and leaves out exactly one entry when it uses
    // firstFinds.
    const QString recorded = text(kRecordedId);
    FRecorded->plpgsql << (kind == TEditKind::InsertOrKeep ? insertOrKeepPlpgsql(recorded) : recorded + QStringLiteral(";\n"));
    // Replays are kept in the order of the texts, one for each. The text function is kept too, not
    // the finished text, because the real id is known only when the replay runs.
    FRecorded->replays.push_back([text, run](int id) { run(text(QString::number(id))); });
}

void TDocCategory::RecordEdit(const QString& head, const QString& condition, const std::function<bool(int&)>& resolve,
                              const std::function<void()>& edit)
{
    // The empty lookup keeps Edit from setting firstFinds, so the head alone finds or makes the
    // category, and the operations follow it in full.
    Record(QString(),
           [head, condition](const TRecordedEdits& recorded) {
               QString text = head;
               const QString operations = recorded.plpgsql.join(QString());
               if (!operations.isEmpty())
                   text += condition.isEmpty() ? operations
                                               : QStringLiteral("if %1 then\n%2end if;\n").arg(condition, operations);
               return text;
           },
           resolve, edit);
}

void TDocCategory::Record(const QString& foundBy, const TPieceText& piece, const std::function<bool(int&)>& resolve,
                          const std::function<void()>& edit)
{
    // Recordings do not nest: a second one would replace the edits the first has gathered.
    RefuseWhileRecording();
    FDocCategoryID = -1;
    FParentDocCategoryID = -1;
    // Setting this is what turns the edit methods from executing into recording. The edit callback
    // therefore runs before the server is asked, and runs whether or not the category turns out to
    // exist.
    FRecorded = std::make_shared<TRecordedEdits>();
    FRecorded->foundBy = foundBy;
    std::shared_ptr<TRecordedEdits> recorded;
    try {
        edit();
    } catch (...) {
        // An edit that throws sends nothing to the server, and the object goes back to immediate
        // mode, as if no recording had begun.
        FRecorded.reset();
        throw;
    }
    // The swap ends the recording before the piece is executed and leaves FRecorded null. The
    // local pointer keeps the gathered edits alive for the callback below.
    recorded.swap(FRecorded);
    // Declares the two variables that the lookup and the operations share. Nothing passes the id
    // found back to this object, so both current ids stay -1 afterwards.
    const QString text = QStringLiteral("declare\n%1 integer;\nzelt_categories integer;\nbegin\n").arg(kRecordedId)
        + piece(*recorded) + QStringLiteral("end;");
    // The callback does the same work one statement at a time: resolve finds or makes the
    // category, then the replays run in the order recorded. When resolve returns false there is no
    // category to edit, and nothing is replayed.
    ExecutePlpgsqlPiece(text, [resolve, recorded] {
        int id = -1;
        if (!resolve(id))
            return;
        for (const auto& replay : recorded->replays)
            replay(id);
    });
}

void TDocCategory::EditFound(const QString& CatName, const QString& ParentCatName, const std::function<void()>& edit,
                             bool raiseWhenMissing)
{
    // The lookup is virtual, so this method serves both models. It is taken as text because the
    // same select goes into the piece, into a first update, and into the one-by-one path.
    const QString findSql = FindCategorySql(CatName, ParentCatName);
    const QString several = severalCategories(ParentCatName, CatName);
    const QString notFound = raiseWhenMissing ? categoryNotFound(CatName, ParentCatName) : QString();
    // An edit that begins with a change of the category's row lets that
    // change find the row: one statement fewer.
    Record(findSql,
           [findSql, raiseWhenMissing](const TRecordedEdits& recorded) {
               // The general form counts first and runs the operations only for exactly one
               // category. With no operations recorded the lookup still goes out, since it may
               // have to raise.
               if (recorded.firstFinds.isEmpty()) {
                   const QString operations = recorded.plpgsql.join(QString());
                   QString text = findPlpgsql(findSql, raiseWhenMissing);
                   if (!operations.isEmpty())
                       text += QStringLiteral("if zelt_categories = 1 then\n%1end if;\n").arg(operations);
                   return text;
               }
               // The first update finds its row by itself and returns the id into the variable.
               // Should it change several rows, PL/pgSQL raises, because INTO takes at most one
               // row from an UPDATE with RETURNING; so several categories fail here just as they
               // do by the count.
               QString text = recorded.firstFinds;
               if (raiseWhenMissing)
                   text += QStringLiteral("if not found then\nraise exception 'no category';\nend if;\n");
               // The first entry is the update already written above, and running it again is left
               // out. FOUND still tells of that update, so no other statement may come between it
               // and this test.
               const QString rest = recorded.plpgsql.mid(1).join(QString());
               if (!rest.isEmpty())
                   text += QStringLiteral("if found then\n%1end if;\n").arg(rest);
               return text;
           },
           [findSql, several, notFound](int& id) {
               if (findOneId(findSql, several, id))
                   return true;
               // An empty message means that a missing category is not an error: the caller asked
               // for the edit to be skipped.
               if (!notFound.isEmpty())
                   throw Exception(notFound);
               return false;
           },
           edit);
}

void TDocCategory::EditIfFound(const QString& CatName, const QString& ParentCatName, const std::function<void()>& edit)
{
    // A missing category is passed over quietly, while several of the same name still raise.
    EditFound(CatName, ParentCatName, edit, false);
}

void TDocCategory::EditOrRaise(const QString& CatName, const QString& ParentCatName, const std::function<void()>& edit)
{
    EditFound(CatName, ParentCatName, edit, true);
}

void TDocCategory::AddColumn(const QString& FieldName, const QString& ColumnName, const QString& SortColumn,
                             int OrderBy)
{
    // A row that would repeat a unique key is not written, and the one already there keeps its
    // caption, sort column and order. To change such a column, delete it first or rename it.
    Edit(TEditKind::InsertOrKeep, [=](const QString& id) {
        return FormatText(
            QStringLiteral("insert into doc_list_columns (doc_category_id, field_name, column_name, sort_column, orderby) "
                           "values(%s, '%s', '%s', '%s', %d)"),
            {id, Txt(FieldName), Txt(ColumnName), Txt(SortColumn), OrderBy});
    });
}

void TDocCategory::DelColumn(const QString& FieldName)
{
    Edit(TEditKind::Statement, [=](const QString& id) {
        return FormatText(QStringLiteral("delete from doc_list_columns where doc_category_id = %s and field_name = '%s'"),
                          {id, Txt(FieldName)});
    });
}

void TDocCategory::RenameColumn(const QString& FieldName, const QString& OldColumnName, const QString& NewColumnName)
{
    // The old caption is part of the condition, so a column whose caption has since been changed
    // otherwise is left alone, and a second run finds nothing to rename.
    Edit(TEditKind::Statement, [=](const QString& id) {
        return FormatText(QStringLiteral("update doc_list_columns \r\n"
                                         "  set column_name = '%s' \r\n"
                                         "where doc_category_id = %s \r\n"
                                         "  and field_name = '%s' \r\n"
                                         "  and column_name = '%s'"),
                          {Txt(NewColumnName), id, Txt(FieldName), Txt(OldColumnName)});
    });
}

void TDocCategory::DelAllColumn()
{
    Edit(TEditKind::Statement, [](const QString& id) {
        return FormatText(QStringLiteral("delete from doc_list_columns where doc_category_id = %s"), {id});
    });
}

// In spite of the parameter names, the category named here is the source: its columns replace
// those of the current category.
void TDocCategory::CopyColumns(const QString& DestCatName, const QString& DestParentCatName)
{
    if (FRecorded) {
        const QString findSql = FindCategorySql(DestCatName, DestParentCatName);
        const QString several = severalCategories(DestParentCatName, DestCatName);
        // The source lookup sits in a block of its own with its own variables, so one edit can
        // copy several times without the names clashing. As an example, with the current category
        // 12 and a source found as 5, the columns of 12 are replaced; with 12 found again, or
        // nothing found, they stay.
        FRecorded->plpgsql << QStringLiteral("declare\nzelt_source integer;\nzelt_sources integer;\nbegin\n"
                                             "select count(*), min(found.doc_category_id) into zelt_sources, zelt_source "
                                             "from (%1) found;\n"
                                             "if zelt_sources > 1 then\nraise exception 'several categories';\nend if;\n"
                                             "if zelt_sources = 1 and zelt_source <> %2 then\n%3;\nend if;\nend;\n")
                                  .arg(findSql, kRecordedId, copyColumnsSql(kRecordedId, QStringLiteral("zelt_source")));
        // The replay keeps the same conditions: several sources raise, while no source, or the
        // current category itself, leaves the columns as they are.
        FRecorded->replays.push_back([findSql, several](int current) {
            int source = -1;
            if (findOneId(findSql, several, source) && source != current)
                ExecuteStatement(copyColumnsSql(QString::number(current), QString::number(source)));
        });
        return;
    }
    // FindCategory stores its result as the current category, so the ids are saved here and put
    // back on both the normal and the throwing path. Otherwise the object would go on editing the
    // source.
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
    ExecuteStatement(copyColumnsSql(QString::number(current), QString::number(source)));
}

void TDocCategory::SetFilter(const QString& FilterMnemonic)
{
    // A filter the category already has is kept when a unique key would be repeated, so setting it
    // twice does no harm. The column that refers to the category is doc_category here, unlike in
    // doc_list_columns.
    Edit(TEditKind::InsertOrKeep, [=](const QString& id) {
        return FormatText(QStringLiteral("insert into doc_filters (doc_category, filter_mnemonic) values (%s, '%s')"),
                          {id, Txt(FilterMnemonic)});
    });
}

void TDocCategory::ClearFilters()
{
    // The delete has always run as a duplicate-tolerant insert. Only a trigger
    // could make it meet a duplicate key (no table refers to doc_filters), so
    // without triggers it runs as the plain statement it is.
    Edit(ConflictClauseSkipsDuplicates() ? TEditKind::Statement : TEditKind::InsertOrKeep, [](const QString& id) {
        return FormatText(QStringLiteral("delete from doc_filters where doc_category =%s"), {id});
    });
}

void TDocCategory::RenameCategory(const QString& NewCatName)
{
    // As the first recorded edit this may also find the row, by its old caption. The edits after
    // it go by the id that was returned, so the new caption does not lose them the category.
    Edit(TEditKind::CategoryRow, [=](const QString& id) {
        return FormatText(QStringLiteral("update doc_categories set caption = '%s' where doc_category_id = %s"),
                          {Txt(NewCatName), id});
    });
}

void TDocCategory::SetDocType(const QString& DocType)
{
    Edit(TEditKind::CategoryRow, [=](const QString& id) {
        return FormatText(QStringLiteral("update doc_categories set doc_type = '%s' where doc_category_id = %s"),
                          {Txt(DocType), id});
    });
}

void TDocCategory::UpdateSortOrder(int Value)
{
    Edit(TEditKind::CategoryRow, [=](const QString& id) {
        return FormatText(QStringLiteral("update doc_categories set sort_order = %d where doc_category_id = %s"),
                          {Value, id});
    });
}

void TDocCategory::UpdateSQLStr(const QString& Value)
{
    // Quoted once, outside the function, because that function runs again for each form of the
    // statement: for a variable, for an array lookup, and for a replay.
    const QString quoted = QuoteSqlText(Value, false, false);
    Edit(TEditKind::CategoryRow, [=](const QString& id) {
        return FormatText(QStringLiteral("update doc_categories set sql_str = '%s' where doc_category_id = %s"),
                          {quoted, id});
    });
}

void TDocCategory::UpdateSQLStrAccOrSQL(const QString& ValueAcc, const QString& ValueSQL)
{
    Q_UNUSED(ValueAcc);
    // The first text is ignored: the category gets the second one whatever the first contains.
    UpdateSQLStr(ValueSQL);
}

void TDocCategory::DelCategory()
{
    // The columns and filters go before the category's own row, so they are not left pointing at
    // an id that no longer exists, and a foreign key would not refuse the delete. In a recording
    // these become three operations in the same order.
    DelAllColumn();
    ClearFilters();
    Edit(TEditKind::Statement, [](const QString& id) {
        return FormatText(QStringLiteral("delete from doc_categories where doc_category_id = %s"), {id});
    });
}

// ---- TNamedDocCategory ----------------------------------------------------

QString TNamedDocCategory::FindCategorySql(const QString& CatName, const QString& ParentCatName) const
{
    return namedFindSql(CatName, ParentCatName);
}

bool TNamedDocCategory::FindCategory(const QString& CatName, const QString& ParentCatName)
{
    return FindOne(FindCategorySql(CatName, ParentCatName), severalCategories(ParentCatName, CatName));
}

void TNamedDocCategory::CreateCategory(const QString& CatName, const QString& ParentCatName, const QString& SqlStr,
                                       const QString& DocType, int SortOrder)
{
    // Creation needs the new id at once, so it cannot be part of a recording; EditCreated is the
    // way to make a category and edit it in one piece.
    RefuseWhileRecording();
    FDocCategoryID = -1;
    FParentDocCategoryID = -1;
    int parentId = -1;
    const int id = createNamedCategory(CatName, ParentCatName, SqlStr, DocType, SortOrder, parentId);
    // The ids are set only after everything has succeeded; when the creation raises, both stay -1.
    // For a category that was already there the parent's id is -1 too.
    FParentDocCategoryID = parentId;
    FDocCategoryID = id;
}

void TNamedDocCategory::EditCreated(const QString& CatName, const QString& ParentCatName, const QString& SqlStr,
                                    const QString& DocType, int SortOrder, const std::function<void()>& edit)
{
    QString make;
    // The parent's id goes into the same variable that later holds the category's id. For example,
    // parent 3 is read into it, the insert uses that 3 as parent_category_id, and its returning
    // clause then overwrites it with the new id, say 40. The parent must be counted before the
    // insert for this to work.
    if (!ParentCatName.isEmpty())
        make = countFoundPlpgsql(namedFindSql(ParentCatName, QString()))
            + QStringLiteral("if zelt_categories <> 1 then\nraise exception 'no parent category';\nend if;\n");
    make += namedInsertSql(CatName, ParentCatName, SqlStr, DocType, SortOrder, kRecordedId)
        + QStringLiteral(" into %1;\n").arg(kRecordedId);
    // The outer count decides whether a row is made. Once inside that branch the parent's count
    // may overwrite it, which does no harm, as nothing after the head reads it.
    const QString head = findPlpgsql(namedFindSql(CatName, ParentCatName), false)
        + QStringLiteral("if zelt_categories = 0 then\n%1end if;\n").arg(make);
    // The condition is empty because there is a category in either case, found or newly made, and
    // the edits apply to both.
    RecordEdit(head, QString(),
               [=](int& id) {
                   int parentId = -1;
                   id = createNamedCategory(CatName, ParentCatName, SqlStr, DocType, SortOrder, parentId);
                   // Creation either yields a category or raises, so the replays follow without a
                   // further test.
                   return true;
               },
               edit);
}

// The arguments name the new parent, not the category to move: the current category, set by an
// earlier lookup, goes under the one found here.
void TNamedDocCategory::ChangeParentCategory(const QString& CatName, const QString& ParentCatName)
{
    RefuseWhileRecording();
    const int moved = FDocCategoryID;
    const int movedParent = FParentDocCategoryID;
    // FindCategory overwrites both ids even when it finds nothing, so each failing path puts them
    // back and the object still stands on the category it was to move.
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
    // With category 12 current and 5 found, row 12 gets parent_category_id 5, and the object ends
    // with 12 as its category and 5 as its parent.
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
    // The methods that address a category by its code have no meaning in this model, so this one
    // and the four below raise before touching the database or the current ids.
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

QString TCodedDocCategory::FindCategorySql(const QString& CatName, const QString& ParentCatName) const
{
    // The parent is matched through its code. When no category has the parent's caption, the
    // subselect is null and nothing matches; when several do, the server itself refuses the
    // statement, as a subselect used as a value may give one row at most.
    return FormatText(QStringLiteral("select\r\n"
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
                              {Txt(ParentCatName), Txt(CatName)});
}

bool TCodedDocCategory::FindCategory(const QString& CatName, const QString& ParentCatName)
{
    return FindOne(FindCategorySql(CatName, ParentCatName), severalCategories(ParentCatName, CatName));
}

void TCodedDocCategory::CreateCategory(const QString&, const QString&, const QString&, const QString&, int)
{
    throw Exception(QStringLiteral("Функциональность не поддерживается на схемах данных старше 106."));
}

void TCodedDocCategory::EditCreated(const QString& CatName, const QString& ParentCatName, const QString& SqlStr,
                                    const QString& DocType, int SortOrder, const std::function<void()>&)
{
    // In this model CreateCategory raises, so the edit is not called and nothing is recorded.
    CreateCategory(CatName, ParentCatName, SqlStr, DocType, SortOrder);
}

void TCodedDocCategory::ChangeParentCategory(const QString& CatName, const QString& ParentCatName)
{
    // The move needs the new parent's code from the server and the current category's id, neither
    // of which is known during a recording.
    RefuseWhileRecording();
    QString code;
    int id = -1;
    {
        // The inner block ends the read, and closes the query, before the update below is
        // executed. The code and the id are copied out of the row for that purpose.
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
        // The update is reached only with exactly one match: none has raised above, and a second
        // row raises here, both before anything is changed.
        if (q.next())
            throw Exception(severalCategories(ParentCatName, CatName));
    }
    // The arguments named the new parent, and the row changed is that of the current category, so
    // a lookup must have set FDocCategoryID beforehand.
    ExecuteStatementFmt(QStringLiteral("update\r\n"
                                       "  doc_categories\r\n"
                                       "set\r\n"
                                       "  parent_code = '%0:s'\r\n"
                                       "where\r\n"
                                       "  doc_category_id = %1:d"),
                        {Txt(code), FDocCategoryID});
    // Recorded only after the update has gone through; a failure leaves the previous parent's id
    // in place.
    FParentDocCategoryID = id;
}

bool TCodedDocCategory::FindCategoryByCode(const QString& Code)
{
    // On success the category found becomes the current one, so the edit methods can follow a
    // lookup by code just as one by caption.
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
    // Goes by the code given: this class's current category is neither used nor changed by it.
    SQLStatements().AddDocCategory(Code);
}

void TCodedDocCategory::UpdateCategoryByCode(const QString& Code)
{
    SQLStatements().UpdateDocCategory(Code);
}

void TCodedDocCategory::DelCategoryByCode(const QString& Code)
{
    const QVariantList args{Txt(Code)};
    // The columns and filters are reached by joining to the category through its code, so both
    // deletes must run while its row is still there. With the row gone first, the joins would find
    // nothing and the rows would remain.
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

// The first code gives the columns and the second receives them; the current category plays no
// part. A source that exists but has no columns leaves the receiving category empty, while a
// missing source, or the same category given twice, changes nothing.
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
    // The callback may capture by reference because it is run at once, while the recording is
    // made. What is kept from it, the quoted SQL text, is held by value.
    category->EditOrRaise(CatName, ParentCatName, [&] { category->UpdateSQLStr(SqlStr); });
}

void DeleteDocCategoryByCaption(const QString& CatName, const QString& ParentCatName)
{
    int id = -1;
    {
        QueryCloser closer;
        // With a parent caption the category is found through the parent's code. Without one it
        // must have no parent_code at all, so a nested category of the same caption is not taken
        // for a top-level one.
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
        // A category that is not there needs no deleting, so this returns quietly and the step can
        // be run again.
        if (!q.next())
            return;
        id = q.value(0).toInt();
    }
    // Called after the block has closed the query, so the deletes do not run while the lookup is
    // still open.
    DeleteDocCategoryById(id);
}

void DeleteDocCategoryById(int DocCategoryId)
{
    // The order matters: the rows that refer to the category go first and its own row last, so
    // that no reference is left behind or blocks the delete. Each text has one %d for the id, and
    // a further dependent table belongs before the last entry.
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
    // The schema's model is determined anew for each call, and the object lives just for this
    // statement. On a schema that links categories by id the call raises, since codes are not
    // supported there.
    TDocCategory::CreateDocCategory()->AddCategoryByCode(Code);
}

void UpdateDocCategoryByCode(const QString& Code)
{
    TDocCategory::CreateDocCategory()->UpdateCategoryByCode(Code);
}
