/*
 * Writes the rows that belong to an order descriptor (views, SQL links, checks), the codes of
 * document types with their category links and group rights, and the starting values of counters.
 * Much of the work is built as SQL text and handed to the update run, which may keep it and send
 * it with other statements; look-ups of the catalog therefore come before the writes they shape.
 * Where several steps are folded into one PL/pgSQL text, a replay that does the same one by one
 * goes with it, and the two must stay equal in effect. The batch at the end gathers codes, links
 * and grants and hands them over in Run.
 */
#include "updatelib/OrderDescriptorSettings.h"

#include "core/text/FormatText.h"

#include "updatelib/KeptPlpgsql.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/SqlNames.h"
#include "updatelib/UpdateContext.h"

#include <QSqlQuery>

namespace {

// The look-up, the single insert and the kept insert take the editor's name from here, so the test
// for an existing page and the page written agree.
const char kMatchingView[] = "matching";

// A text argument for a '...' literal of a statement.
QString quoted(const QString& text)
{
    // The result goes between quotes that the statement text already has, so a caller writes '%s'
    // or '%1' around it.
    return QuoteSqlText(text, false, false);
}

// The update text is empty: when the row is there already, nothing is run in place of the insert
// and the row stays as it is.
void insertOrKeep(const QString& format, const QVariantList& args)
{
    ExecuteInsertOrUpdateFmt(format, args, QString(), {});
}

void insertView(int orderDescId, const QString& editorUid, int pageNumber)
{
    insertOrKeep(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values(%d, '%s', %d)"),
                 {orderDescId, quoted(editorUid), pageNumber});
}

// The columns of a table that a later version adds, copied only where the
// table has them. All of them are asked before anything is copied: the
// copies change no column, and a question of the catalog sends the kept
// statements before it, so asking first lets the copies travel together.
QString copiedColumns(const QString& table, const QStringList& columns, const QString& optionalColumn)
{
    QStringList copied = columns;
    // An empty optionalColumn asks the catalog nothing. The column goes last, so the order of the
    // others does not depend on the table's version.
    if (!optionalColumn.isEmpty() && ColumnExists(table, optionalColumn))
        copied << optionalColumn;
    // The joined text serves as the insert list and as the select list, for example "editor_uid,
    // page_number, doc_version_id", so the two match by position.
    return copied.join(QStringLiteral(", "));
}

// Copies the rows of one descriptor to another within a table (the columns
// listed). Rows the destination has already (by key) stay as they are; the
// rest are copied.
void copyRows(const QString& table, const QString& list, int source, int dest)
{
    // The destination's id replaces the source's as a constant, and the other columns are copied
    // by name. Copying order_views from 5 to 9 gives "insert into order_views (order_desc_id,
    // editor_uid, page_number) select 9 as order_desc_id, editor_uid, page_number from order_views
    // where order_desc_id = 5". A source without rows copies nothing.
    const QString insert = FormatText(QStringLiteral("insert into %s (order_desc_id, %s) select %d as order_desc_id, %s from %s "
                                                     "where order_desc_id = %d on conflict do nothing"),
                                      {table, list, dest, list, table, source});
    // No unique key of these tables is deferred, so the conflict clause skips
    // every duplicate itself: kept, the copy needs no block of its own to
    // catch one.
    ExecuteOrKeepBlock(insert + QLatin1Char(';'), [insert] { ExecuteInsertOrUpdate(insert, QString()); });
}

// Both check tables share these columns, but check_type is asked for the table given, as one of
// them may have it while the other does not. This queries the catalog, so call it before the first
// copy.
QString checkColumns(const QString& table)
{
    return copiedColumns(table,
                         {QStringLiteral("variant"), QStringLiteral("field_name"), QStringLiteral("required"),
                          QStringLiteral("length"), QStringLiteral("caption")},
                         QStringLiteral("check_type"));
}

// The code of a document-type code as the statements compare it: an empty
// code matches a reference without one (NULL or empty), any other code matches
// that code. Said so rather than by comparing coalesce(order_type_id, ''), the
// server finds the reference through its key on (doc_type, order_type_id)
// instead of comparing every reference of the kind.
QString orderTypeCondition(const QString& qualifier, const QString& orderType)
{
    // The qualifier is put directly before the column name, so it must be empty or end with a dot.
    // The parentheses keep the "or" together when a caller puts "and" in front of the condition.
    if (orderType.isEmpty())
        return QStringLiteral("(%1order_type_id is null or %1order_type_id = '')").arg(qualifier);
    // Both values go in by one arg call: with two calls in a row, a "%2" within the first value
    // would be taken for a placeholder. The qualifier "doc_type_code_reference." and the code "A1"
    // give doc_type_code_reference.order_type_id = 'A1'.
    return QStringLiteral("%1order_type_id = '%2'").arg(qualifier, quoted(orderType));
}

const QString kOrderChecks = QStringLiteral("order_checks");
const QString kSecChecks = QStringLiteral("sec_checks");

} // namespace

// Removes what hangs on the descriptor and leaves its own row in order_descriptors. The one
// argument fills every %0:d.
void DeleteOrderDescriptorSettings(int orderDescId)
{
    // One text: the settings go together or not at all.
    ExecuteStatementFmt(QStringLiteral("delete from order_views where order_desc_id = %0:d;\r\n"
                                       "delete from SQL_descriptors where order_desc_id = %0:d;\r\n"
                                       "delete from order_checks where order_desc_id = %0:d;\r\n"
                                       "delete from sec_checks where order_desc_id = %0:d"),
                        {orderDescId});
}

// The caller's editor takes page 1, between regform at 0 and reports at 2; the other pages have
// fixed editors and numbers.
void AddStandardOrderViews(int orderDescId, const QString& editorUid)
{
    // The pages in their order, one statement; a page the descriptor has (or
    // one named twice) is kept as it is.
    ExecuteStatementFmt(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values "
                                       "(%0:d, 'regform', 0), (%0:d, '%1:s', 1), (%0:d, 'reports', 2), "
                                       "(%0:d, 'history', 3), (%0:d, 'files', 4) on conflict do nothing"),
                        {orderDescId, quoted(editorUid)});
}

bool HasMatchingOrderView(int orderDescId)
{
    // The query is the update run's own, returned by reference, and has to be closed with
    // CloseQuery after use.
    QSqlQuery& q = OpenQueryFmt(QStringLiteral("select 1 from order_views where order_desc_id = %d and editor_uid = '%s' "),
                                {orderDescId, QString::fromLatin1(kMatchingView)});
    // The answer is put aside first, because q is not to be read once CloseQuery has run.
    const bool found = q.next();
    CloseQuery();
    return found;
}

// Adds the page unless the descriptor has a matching view under whatever page number; an existing
// one keeps its number, even if pageNumber differs.
void AddMatchingOrderView(int orderDescId, int pageNumber)
{
    // The values are captured by copy, since the replay may be called after this function has
    // returned. It asks again whether the view exists, so it sees the rows as they are at that
    // time.
    const auto replay = [orderDescId, pageNumber] {
        if (!HasMatchingOrderView(orderDescId))
            insertView(orderDescId, QString::fromLatin1(kMatchingView), pageNumber);
    };
    // The kept text leans on "on conflict do nothing" to pass over a page that collides. Where
    // that clause would not skip every duplicate, the look-up and the insert run separately at
    // once.
    if (!ConflictClauseSkipsDuplicates()) {
        replay();
        return;
    }
    // Kept, the look-up travels with the insert; the conflict clause keeps a
    // page that collides with one the descriptor has, as the insert or keep does.
    ExecuteOrKeepBlock(FormatText(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) "
                                                 "select %0:d, '%1:s', %2:d where not exists (select 1 from order_views "
                                                 "where order_desc_id = %0:d and editor_uid = '%1:s') on conflict do nothing;"),
                                  {orderDescId, QString::fromLatin1(kMatchingView), pageNumber}),
                       replay);
}

// The column lists of the three tables are made before the first copy; moving a checkColumns call
// down between the copies would send the kept ones early.
void CopyOrderDescriptorSettings(int source, int dest)
{
    const QString views = copiedColumns(QStringLiteral("order_views"), {QStringLiteral("editor_uid"), QStringLiteral("page_number")},
                                        QStringLiteral("doc_version_id"));
    const QString orderChecks = checkColumns(kOrderChecks);
    const QString secChecks = checkColumns(kSecChecks);
    copyRows(QStringLiteral("order_views"), views, source, dest);
    // The arguments are in the opposite order here: CopySqlLinks takes the destination first,
    // while copyRows and the other copying functions take the source first. Both are plain
    // integers, so the compiler does not notice a swap.
    CopySqlLinks(dest, source);
    copyRows(kOrderChecks, orderChecks, source, dest);
    copyRows(kSecChecks, secChecks, source, dest);
}

// A link is known by its SQL_TYPE and NUM, not by its SQL_ID. If the source has type 1, number 2
// with SQL_ID 10 and the destination has type 1, number 2 with SQL_ID 7, the destination keeps 7.
void CopySqlLinks(int dest, int source)
{
    ExecuteStatementFmt(QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) "
                                       "select %d, s.SQL_ID, s.SQL_TYPE, s.NUM from SQL_descriptors s "
                                       "where s.order_desc_id = %d and not exists (select 1 from SQL_descriptors d "
                                       "where d.order_desc_id = %d and d.SQL_TYPE = s.SQL_TYPE and d.NUM = s.NUM) "
                                       "on conflict do nothing"),
                        {dest, source, dest});
}

void CopyOrderChecks(int source, int dest)
{
    copyRows(kOrderChecks, checkColumns(kOrderChecks), source, dest);
}

void CopySecChecks(int source, int dest)
{
    copyRows(kSecChecks, checkColumns(kSecChecks), source, dest);
}

// Unlike CopyOrderChecks followed by CopySecChecks, this asks for the columns of both tables
// before either copy, so that no catalog question falls between the two copies.
void CopyOrderAndSecChecks(int source, int dest)
{
    const QString orderChecks = checkColumns(kOrderChecks);
    const QString secChecks = checkColumns(kSecChecks);
    copyRows(kOrderChecks, orderChecks, source, dest);
    copyRows(kSecChecks, secChecks, source, dest);
}

// Names check_type outright, so order_checks must have that column by the time this is called; the
// copying functions do without it where it is absent. There is no conflict clause here, so an
// existing row is not skipped.
void AddOrderCheck(int orderDescId, const QString& variant, const QString& fieldName, const QString& required,
                   int length, const QString& caption, const QString& checkType)
{
    ExecuteStatementFmt(QStringLiteral("insert into order_checks (order_desc_id, variant, field_name, required, length, "
                                       "caption, check_type) values (%d, '%s', '%s', '%s', %d, '%s', '%s')"),
                        {orderDescId, quoted(variant), quoted(fieldName), quoted(required), length, quoted(caption),
                         quoted(checkType)});
}

void SetOrderDescriptorActive(int orderDescId, bool active)
{
    // The flag is stored either as a boolean or as the letters Y and N, depending on the state of
    // the database. The boolean goes in as a bare keyword, the letter between quotes.
    if (IsBooleanColumn(QStringLiteral("order_descriptors"), QStringLiteral("isactive")))
        ExecuteStatementFmt(QStringLiteral("update order_descriptors set isactive = %s where order_desc_id = %d"),
                            {active ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), orderDescId});
    else
        ExecuteStatementFmt(QStringLiteral("update order_descriptors set isACTIVE='%s' where order_desc_id=%d"),
                            {active ? QStringLiteral("Y") : QStringLiteral("N"), orderDescId});
}

// Adds the reference unless one of that kind and code exists; an existing one keeps its name, even
// if another is given. An empty code is stored as NULL, and the condition for an empty code finds
// NULL, so running the statement twice adds one row.
QString DocTypeCodeReferenceSql(const QString& docType, const QString& orderType, const QString& name)
{
    // The last argument is a finished condition whose value is quoted already; it goes in as SQL
    // and must not be quoted again.
    return FormatText(QStringLiteral("insert into\r\n"
                                       "  doc_type_code_reference (doc_type, order_type_id, name)\r\n"
                                       "select '%0:s', nullif('%1:s', ''), nullif('%2:s', '')\r\n"
                                       "where not exists(\r\n"
                                       "  select 1\r\n"
                                       "  from\r\n"
                                       "    doc_type_code_reference\r\n"
                                       "  where\r\n"
                                       "    doc_type = '%0:s'\r\n"
                                       "    and %3:s)"),
                        {quoted(docType), quoted(orderType), quoted(name), orderTypeCondition(QString(), orderType)});
}

void AddDocTypeCodeReference(const QString& docType, const QString& orderType, const QString& name)
{
    ExecuteStatement(DocTypeCodeReferenceSql(docType, orderType, name));
}

void AddDocTypeCode(const QString& docType, const QString& orderType)
{
    // The empty name reaches the table as NULL through nullif.
    AddDocTypeCodeReference(docType, orderType, QString());
}

void AddReportTypeCode(const QString& reportFormCode, const QString& name)
{
    // A report form is a reference of the kind REPORT, with the form's code in the place of the
    // order type.
    AddDocTypeCodeReference(QStringLiteral("REPORT"), reportFormCode, name);
}

// Pairs the categories of that code with the references of that kind and code, and inserts the
// pairs that are not linked yet. If either side finds no row there is no pair, and the statement
// does nothing without raising an error.
QString DocCategoryLinkSql(const QString& categoryCode, const QString& docType, const QString& orderType)
{
    return FormatText(QStringLiteral("insert into\r\n"
                                       "  doc_category_doc_type_codes (doc_category_id, doc_type_code_rec_id)\r\n"
                                       "select\r\n"
                                       "  doc_categories.doc_category_id,\r\n"
                                       "  doc_type_code_reference.rec_id\r\n"
                                       "from\r\n"
                                       "  doc_categories,\r\n"
                                       "  doc_type_code_reference\r\n"
                                       "where\r\n"
                                       "  doc_categories.code = '%0:s'\r\n"
                                       "  and doc_type_code_reference.doc_type = '%1:s'\r\n"
                                       "  and %2:s\r\n"
                                       "  and not exists(select 1\r\n"
                                       "                 from\r\n"
                                       "                   doc_category_doc_type_codes\r\n"
                                       "                 where\r\n"
                                       "                   doc_category_id = doc_categories.doc_category_id\r\n"
                                       "                   and doc_type_code_rec_id = doc_type_code_reference.rec_id)"),
                        {quoted(categoryCode), quoted(docType), orderTypeCondition(QStringLiteral("doc_type_code_reference."), orderType)});
}

// Add the code and the category first: a link made too early is not made up for later.
void LinkDocCategoryToDocTypeCode(const QString& categoryCode, const QString& docType, const QString& orderType)
{
    ExecuteStatement(DocCategoryLinkSql(categoryCode, docType, orderType));
}

namespace {

// Each group once, in the order given (names compare without regard to case,
// as the groups' names do), as literals, so that one statement grants them all.
QStringList distinctGroupLiterals(const QStringList& groupNames)
{
    QStringList names;
    QStringList seen;
    for (const QString& group : groupNames) {
        // An empty name is dropped, and of two names that differ in case the first spelling stays:
        // "Контролеры", "контролеры", "" give one literal.
        if (group.isEmpty() || seen.contains(group, Qt::CaseInsensitive))
            continue;
        // The list for comparing holds the names as given, and the other holds the quoted
        // literals, so quoting has no part in the comparison.
        seen << group;
        names << QStringLiteral("'%1'").arg(quoted(group));
    }
    return names;
}

} // namespace

const QStringList& StandardRightsGroups()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList groups{QStringLiteral("Администраторы"), QStringLiteral("Все категории документов"),
                                    QStringLiteral("Все разрешения"), QStringLiteral("Контролеры")};
    return groups;
}

// Returns an empty text when there is nothing to grant, so a caller has to test the result before
// running it. A group name that s_groups lacks drops out in the join without an error, and a right
// that exists is not added again.
QString DocTypeCodeGrantSql(const QString& docType, const QString& orderType, const QStringList& groupNames)
{
    if (docType.isEmpty())
        return {};
    const QStringList names = distinctGroupLiterals(groupNames);
    if (names.isEmpty())
        return {};
    // The ordinality numbers the names as listed, and the final "order by" inserts the rights in
    // that order. The cast to citext makes the names match s_groups without regard to case.
    return FormatText(QStringLiteral("insert into\r\n"
                                       "  s_users_doc_rights (group_id, doc_type_code_rec_id)\r\n"
                                       "select\r\n"
                                       "  s_groups.Group_ID,\r\n"
                                       "  doc_type_code_reference.rec_id\r\n"
                                       "from\r\n"
                                       "  unnest(array[%0:s]::citext[]) with ordinality as wanted (group_name, position)\r\n"
                                       "  join s_groups on s_groups.Group_Name = wanted.group_name,\r\n"
                                       "  doc_type_code_reference\r\n"
                                       "where\r\n"
                                       "  doc_type_code_reference.doc_type = '%1:s'\r\n"
                                       "  and %2:s\r\n"
                                       "  and not exists (select 1\r\n"
                                       "                  from\r\n"
                                       "                    s_users_doc_rights rights\r\n"
                                       "                  where\r\n"
                                       "                    rights.group_id = s_groups.Group_ID\r\n"
                                       "                    and rights.doc_type_code_rec_id = doc_type_code_reference.rec_id)\r\n"
                                       "order by wanted.position, s_groups.Group_ID, doc_type_code_reference.rec_id"),
                        {names.join(QStringLiteral(", ")), quoted(docType),
                         orderTypeCondition(QStringLiteral("doc_type_code_reference."), orderType)});
}

void GrantDocTypeCodeToGroups(const QString& docType, const QString& orderType, const QStringList& groupNames)
{
    const QString sql = DocTypeCodeGrantSql(docType, orderType, groupNames);
    if (!sql.isEmpty())
        ExecuteStatement(sql);
}

// Fills the missing ids of a table and then brings its counter in s_counters up to the highest id.
// The numbering has to come first, as the counter is set from the ids it gives.
void InitCounter(const QString& idColumn, const QString& table)
{
    // The names stand in the statements as identifiers and go through SqlName; the counter's id
    // below is the same column name as a text value and is quoted instead.
    const QString column = SqlName(idColumn);
    const QString from = SqlName(table);
    // Rows already numbered keep their ids; the others follow the highest one.
    const QString numbering = FormatText(QStringLiteral("update %0:s as counted_row set %1:s = highest.id + numbered.row_no\r\n"
                                                        "from (select ctid as row_ref, row_number() over (order by ctid) as row_no\r\n"
                                                        "      from %0:s where %1:s is null) as numbered,\r\n"
                                                        "     (select coalesce(max(%1:s), 0) as id from %0:s) as highest\r\n"
                                                        "where counted_row.ctid = numbered.row_ref"),
                                         {from, column});
    // Read after the numbering has run, so it takes in the ids just given. With ids 3, NULL, 7,
    // NULL the numbering gives the empty rows 8 and 9, and this returns 9.
    const QString highestSql = FormatText(QStringLiteral("select max(%s) as id from %s"), {column, from});
    const QString counterId = quoted(idColumn);
    // The highest id comes as SQL text, so the same statement takes a number such as 9 in the
    // replay and the variable counted_highest in the piece.
    const auto counterInsert = [counterId](const QString& highest) {
        return FormatText(QStringLiteral("insert into s_counters (counter_id, counter_value, system) values('%s', %s, 'Y')"),
                          {counterId, highest});
    };
    // Moves the counter up and not down: with a highest id of 9, a counter at 4 or NULL becomes 9,
    // while one at 12 stays.
    const auto counterUpdate = [counterId](const QString& highest) {
        return FormatText(QStringLiteral("update s_counters set counter_value = %0:s where counter_id = '%1:s' "
                                         "and (counter_value is null or counter_value < %0:s)"),
                          {highest, counterId});
    };
    // Kept, the highest id is read where the statements run (an id that is
    // no integer fails the piece, and the counter is seeded as written).
    const QString plpgsql =
        QStringLiteral("declare\ncounted_highest integer;\nbegin\n") + numbering + QStringLiteral(";\n") +
        FormatText(QStringLiteral("select max(%s) into counted_highest from %s"), {column, from}) +
        QStringLiteral(";\ncounted_highest := coalesce(counted_highest, 0);\nbegin\n") +
        counterInsert(QStringLiteral("counted_highest")) + QStringLiteral(";\nexception when unique_violation then\n") +
        counterUpdate(QStringLiteral("counted_highest")) + QStringLiteral(";\nend;\nend;");
    // In the piece the insert has a block of its own with the exception handler, so a duplicate
    // counter undoes that insert alone and the numbering before it stays.
    ExecuteOrKeepBlock(plpgsql, [=] {
        ExecuteStatement(numbering);
        // This must stay between the two statements: asked before the numbering, it would miss the
        // new ids.
        const int highest = QueryInt(highestSql);
        // A counter behind the table's ids would hand out ids that exist.
        ExecuteInsertOrUpdate(counterInsert(QString::number(highest)), counterUpdate(QString::number(highest)));
    });
}

namespace {

// The zero character keeps the parts apart: without it "ab" with "c" and "a" with "bc" would give
// the same key. Lower case makes codes that differ in letter case fall together.
QString codeKey(const QString& docType, const QString& orderType)
{
    return docType.toLower() + QChar(0) + orderType.toLower();
}

// The ids of the references of that kind and code, as the statements one by
// one find them: the literals take the column's type, so they compare as
// there.
QString referenceIds(const QString& docType, const QString& orderType)
{
    // Without a matching reference the array is empty, and unnesting it later gives no rows. The
    // select is evaluated when the link or grant statement runs, so it finds the codes the piece
    // has inserted before.
    return QStringLiteral("array(select rec_id from doc_type_code_reference where doc_type = '%1' and %2)")
        .arg(quoted(docType), orderTypeCondition(QString(), orderType));
}

} // namespace

void TDocTypeCodeBatch::AddCode(const QString& docType, const QString& orderType, const QString& name)
{
    // Every call is recorded, also one the piece leaves out below, so the replay is complete. The
    // list's size after this line serves as the call's number in the piece.
    FOneByOne.push_back([=] { AddDocTypeCodeReference(docType, orderType, name); });
    // The piece reads the references once: a code added again does nothing,
    // as one by one.
    const QString exact = docType + QChar(0) + orderType;
    if (FAddedExactly.contains(exact))
        return;
    // A code linked or granted before it is added is linked or granted only
    // where it was there already, as the piece, which adds codes first, does
    // not know; one added again in another letter case is left to the
    // statements one by one, which compare as the column does.
    const QString key = codeKey(docType, orderType);
    // Linking REPORT with code "x" and then adding that code sets the flag, as does adding "x" and
    // then "X". Once set, it holds for the whole batch until Run clears it.
    if (FUsed.contains(key) || FAdded.contains(key))
        FOnlyOneByOne = true;
    // The exact key finds a plain repeat, which can be left out; the lower-case key finds a
    // variant in letter case, which cannot. Both are needed.
    FAddedExactly.insert(exact);
    FAdded.insert(key);
    // The last value of the row tells whether the reference is missing. It is worked out for all
    // rows against the table as it was before the insert, so two equal rows would both count as
    // missing; that is why repeats are left out above.
    FCodes << QStringLiteral("(%1, '%2', nullif('%3', ''), nullif('%4', ''), not exists (select 1 from "
                             "doc_type_code_reference where doc_type = '%2' and %5))")
                  .arg(QString::number(FOneByOne.size()), quoted(docType), quoted(orderType), quoted(name),
                       orderTypeCondition(QString(), orderType));
}

void TDocTypeCodeBatch::Link(const QString& categoryCode, const QString& docType, const QString& orderType)
{
    FOneByOne.push_back([=] { LinkDocCategoryToDocTypeCode(categoryCode, docType, orderType); });
    // Noted so that AddCode can tell when a code is added after its use.
    FUsed.insert(codeKey(docType, orderType));
    // The categories and the references travel as arrays in one row; if either is empty, the cross
    // joins in Plpgsql make no pair of it.
    FLinks << QStringLiteral("(%1, array(select doc_category_id from doc_categories where code = '%2'), %3)")
                  .arg(QString::number(FOneByOne.size()), quoted(categoryCode), referenceIds(docType, orderType));
}

void TDocTypeCodeBatch::Grant(const QString& docType, const QString& orderType, const QStringList& groupNames)
{
    FOneByOne.push_back([=] { GrantDocTypeCodeToGroups(docType, orderType, groupNames); });
    // The call is still in the replay, where DocTypeCodeGrantSql returns no statement for an empty
    // kind, so leaving it out of the piece gives the same result.
    if (docType.isEmpty())
        return;
    FUsed.insert(codeKey(docType, orderType));
    const QStringList names = distinctGroupLiterals(groupNames);
    if (names.isEmpty())
        return;
    // The groups stay in one array in the order given, so that their position within the call can
    // order the inserted rights.
    FGrants << QStringLiteral("(%1, array[%2]::citext[], %3)")
                   .arg(QString::number(FOneByOne.size()), names.join(QStringLiteral(", ")),
                        referenceIds(docType, orderType));
}

// Builds the statements in a fixed order: codes, then links, then grants, since the latter two
// look up references that the first may have to insert. An empty text means that the piece cannot
// stand for the calls or that there is nothing to insert.
QString TDocTypeCodeBatch::Plpgsql() const
{
    if (FOnlyOneByOne)
        return {};
    const QString rows = QStringLiteral(",\n  ");
    QString sql;
    if (!FCodes.isEmpty())
        sql += QStringLiteral("insert into doc_type_code_reference (doc_type, order_type_id, name)\n"
                              "select v.doc_type, v.order_type_id, v.name from (values\n  %1)\n"
                              "  as v (n, doc_type, order_type_id, name, missing)\n"
                              "where v.missing order by v.n;\n")
                   .arg(FCodes.join(rows));
    // A pair linked or granted twice goes in once, where first named.
    if (!FLinks.isEmpty())
        sql += QStringLiteral("insert into doc_category_doc_type_codes (doc_category_id, doc_type_code_rec_id)\n"
                              "select l.doc_category_id, l.rec_id from (\n"
                              "  select distinct on (c.doc_category_id, r.rec_id) v.n, c.doc_category_id, r.rec_id\n"
                              "  from (values\n  %1)\n"
                              "    as v (n, categories, refs)\n"
                              "    cross join unnest(v.categories) as c (doc_category_id)\n"
                              "    cross join unnest(v.refs) as r (rec_id)\n"
                              "  where not exists (select 1 from doc_category_doc_type_codes k\n"
                              "                    where k.doc_category_id = c.doc_category_id and k.doc_type_code_rec_id = r.rec_id)\n"
                              "  order by c.doc_category_id, r.rec_id, v.n) as l\n"
                              "order by l.n, l.doc_category_id, l.rec_id;\n")
                   .arg(FLinks.join(rows));
    // The inner order must begin with the columns of "distinct on" and then take the lowest call
    // number, so a right granted by calls 2 and 5 is kept from call 2. The outer order puts the
    // rows back in the order of the calls.
    if (!FGrants.isEmpty())
        sql += QStringLiteral("insert into s_users_doc_rights (group_id, doc_type_code_rec_id)\n"
                              "select g.group_id, g.rec_id from (\n"
                              "  select distinct on (s_groups.Group_ID, r.rec_id) v.n, wanted.position, s_groups.Group_ID as group_id, r.rec_id\n"
                              "  from (values\n  %1)\n"
                              "    as v (n, groups, refs)\n"
                              "    cross join unnest(v.groups) with ordinality as wanted (group_name, position)\n"
                              "    join s_groups on s_groups.Group_Name = wanted.group_name\n"
                              "    cross join unnest(v.refs) as r (rec_id)\n"
                              "  where not exists (select 1 from s_users_doc_rights rights\n"
                              "                    where rights.group_id = s_groups.Group_ID and rights.doc_type_code_rec_id = r.rec_id)\n"
                              "  order by s_groups.Group_ID, r.rec_id, v.n, wanted.position) as g\n"
                              "order by g.n, g.position, g.group_id, g.rec_id;\n")
                   .arg(FGrants.join(rows));
    return sql;
}

void TDocTypeCodeBatch::Run()
{
    std::vector<std::function<void()>> oneByOne;
    // The calls are taken out before the batch is reset, which would otherwise drop them. Plpgsql
    // reads the other members, so it still works after the swap but has to come before the reset.
    oneByOne.swap(FOneByOne);
    const QString plpgsql = Plpgsql();
    *this = TDocTypeCodeBatch();
    // Holds its own copy of the calls, so it does not depend on the batch, which is empty again
    // before anything runs and can take new calls.
    const auto replay = [oneByOne] {
        for (const auto& call : oneByOne)
            call();
    };
    // A batch without calls ends up here too, and the loop then does nothing.
    if (plpgsql.isEmpty())
        replay();
    else
        ExecutePlpgsqlPiece(plpgsql, replay);
}
