// The category half of the statement catalog: the document categories of the
// code model, written from the catalog into doc_categories, doc_list_columns,
// doc_filters and s_users_doc_categories_rights.

#include "updatelib/ZeltSSUtils.h"

#include "core/text/FormatText.h"
#include "updatelib/CatalogCategoriesAtOnce.h"
#include "updatelib/CatalogCategoryDigests.h"
#include "updatelib/KeptPlpgsql.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/SqlNames.h"
#include "updatelib/UpdateContext.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace {

// The text ready to stand between apostrophes in a statement.
QString Txt(const QString& text)
{
    // The caller writes the outer apostrophes itself, so the result belongs inside '%s', whereas a
    // SqlLiteral result stands in a bare %s. "O'Neil" becomes "O''Neil".
    QString s = text;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return s;
}

// The form in which the columns expandable and tuneable hold a flag.
QString YesNo(bool value)
{
    return value ? QStringLiteral("Y") : QStringLiteral("N");
}

// Used by the lookups that return a query to the caller. The routines that write categories
// compare codes with ==, so there letter case counts.
bool SameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Closes the open query at the end of the scope, on a return as well as on an exception. It is
// declared before the query is opened, so that it also acts when opening raises. It cannot be
// copied, so one guard closes once.
struct QueryCloser
{
    QueryCloser() = default;
    ~QueryCloser() { CloseQuery(); }
    QueryCloser(const QueryCloser&) = delete;
    QueryCloser& operator=(const QueryCloser&) = delete;
};

// True when a row of doc_categories bears the code; several raise.
bool CategoryExists(const QString& Code)
{
    QueryCloser closer;
    // q refers to a query object that this function does not own, and it is read only while closer
    // is in scope.
    QSqlQuery& q = OpenQueryFmt(QStringLiteral("select\r\n"
                                               "  dc.doc_category_id\r\n"
                                               "from\r\n"
                                               "  doc_categories dc\r\n"
                                               "where dc.code = '%s'"),
                                {Txt(Code)});
    if (!q.next())
        return false;
    // One step past the first row is enough to tell one row from several: no row gives false, one
    // gives true, two or more raise.
    if (q.next())
        throw Exception(FormatText(QStringLiteral("Найдено несколько категорий \"%s\"."), {Code}));
    return true;
}

// The first category record whose code equals Code exactly.
TXMLDoc_category_sql FindCatalogCategory(const TXMLDoc_category_sqls& categories, const QString& Code)
{
    // The comparison is exact, and of several records with the same code the first is taken. The
    // function raises instead of returning a null record, so callers use the result without
    // testing it.
    for (int i = 0; i < categories.Count(); ++i) {
        const TXMLDoc_category_sql record = categories.Item(i);
        if (record.Code() == Code)
            return record;
    }
    throw Exception(FormatText(QStringLiteral("Категория с кодом \"%s\" не найдена в файле описаний."), {Code}));
}

// Only the code is given; the other columns take the table's defaults until the update in
// WriteCategory sets them. AddDocCategory leaves the row in this bare state.
QString BareCategoryInsert(const QString& Code)
{
    return FormatText(QStringLiteral("insert into doc_categories(code) values('%s')"), {Txt(Code)});
}

// PL/pgSQL that runs insert when no row of doc_categories bears the code and
// raises when several do, as CategoryExists would.
QString InsertMissingCategoryPlpgsql(const QString& Code, const QString& insert)
{
    // One count of the rows, not a look for one and then a count.
    return QStringLiteral("case (select count(*) from doc_categories dc where dc.code = '%1')\nwhen 0 then\n%2;\n"
                          "when 1 then\nnull;\nelse\nraise exception 'several categories';\nend case;")
        .arg(Txt(Code), insert);
}

// Adds the row of the code unless there is one. The check goes to the server
// with the insert (and, while statements are kept, with them); should that
// fail, it runs again as written, to raise as it does.
void InsertMissingCategory(const QString& Code, const QString& insert)
{
    // The lambda captures copies of both texts, because the piece may be kept and run after this
    // call has returned, when the references would no longer be valid.
    ExecutePlpgsqlPiece(InsertMissingCategoryPlpgsql(Code, insert), [Code, insert] {
        if (!CategoryExists(Code))
            ExecuteStatement(insert);
    });
}

// The list query that a category record gives to the database.
QString CategoryStatement(const TXMLDoc_category_sql& record)
{
    // Goes through the marker check on every call, so code that takes the query from here cannot
    // store the marker as if it were SQL. WriteCategory steps around it on purpose when it keeps
    // the stored query.
    const QString text = record.Statement();
    CheckCatalogTextWritten(text, FormatText(QStringLiteral("Запрос категории с кодом \"%s\""), {record.Code()}));
    return text;
}

// Writes one catalog category: its row, its columns and filters exactly as the
// catalog has them, and the catalog's groups added to its rights. A list query
// not written yet raises before anything is written, unless keepUnwrittenQuery
// is set: then the stored query stays (a new row takes the marker), and so do
// the stored columns when the catalog lists none.
void WriteCategory(const TXMLDoc_category_sql& record, bool keepUnwrittenQuery = false)
{
    const QString code = record.Code();
    // True only when the caller allows it and the query is really unwritten; a category with a
    // written query is handled the same with or without the flag.
    const bool keepQuery = keepUnwrittenQuery && IsCatalogTextNotWritten(record.Statement());
    // This has to stay ahead of InsertMissingCategory: without keepQuery an unwritten query raises
    // here, and no bare row is left behind for a category that could not be written.
    const QString statement = keepQuery ? QString() : CategoryStatement(record);
    // The insert text takes effect only when the row is missing. An existing row therefore keeps
    // its stored query even though this text carries the marker.
    InsertMissingCategory(code, keepQuery ? FormatText(QStringLiteral("insert into doc_categories(code, SQL_str) values('%s', '%s')"),
                                                       {Txt(code), Txt(QString::fromLatin1(kCatalogTextNotWritten))})
                                          : BareCategoryInsert(code));
    // The fragment is a whole line of the set list, with its own comma and line break, so that
    // leaving it empty still gives a valid update. The statement inside is already a literal,
    // which is why the line goes into a bare %s below.
    const QString queryLine = keepQuery ? QString() : QStringLiteral("  SQL_str = %1,\r\n").arg(SqlLiteral(statement));
    // An empty parent code becomes NULL, so a root category has no parent code at all instead of
    // an empty one. The row is certain to be there, as InsertMissingCategory has been called for
    // the same code.
    ExecuteStatementFmt(QStringLiteral("update\r\n"
                                       "  doc_categories\r\n"
                                       "set\r\n"
                                       "  caption = %s,\r\n"
                                       "  parent_code = nullif(%s, ''),\r\n"
                                       "  sort_order = %d,\r\n"
                                       "%s"
                                       "  expandable = %s,\r\n"
                                       "  tuneable = %s\r\n"
                                       "where\r\n"
                                       "  code = %s"),
                        {SqlLiteral(record.Name()), SqlLiteral(record.Parent_code()), record.Sort_order(), queryLine,
                         SqlLiteral(YesNo(record.Expandable())), SqlLiteral(YesNo(record.Tuneable())),
                         SqlLiteral(code)});

    // Columns: the catalog's list replaces the category's (one insert of all rows).
    const TXMLColumns columns = record.Columns();
    // Only the two conditions together spare the stored columns. With a written query and no
    // columns in the catalog the delete runs and nothing is inserted, so the category ends without
    // columns; with an unwritten query and some columns in the catalog, the stored ones are
    // replaced as usual.
    if (keepQuery && columns.Count() == 0)
        LogLine(QStringLiteral("[предупреждение] Колонки категории \"%1\" в файле описаний ещё не написаны (заглушка): "
                               "сохранённые колонки оставлены как были.")
                    .arg(code));
    else
        ExecuteStatementFmt(QStringLiteral("delete from\r\n"
                                           "  doc_list_columns\r\n"
                                           "using\r\n"
                                           "  doc_categories\r\n"
                                           "where\r\n"
                                           "  doc_list_columns.doc_category_id = doc_categories.doc_category_id\r\n"
                                           "  and doc_categories.code = '%s'"),
                            {Txt(code)});
    // An empty list must skip the insert, because "values" without a row is not valid SQL.
    if (columns.Count() > 0) {
        QStringList rows;
        for (int i = 0; i < columns.Count(); ++i) {
            const TXMLColumn column = columns.Item(i);
            // The index i becomes n, which is not stored and serves only to insert the rows in
            // catalog order. A first column "doc_date" with the heading "Дата", no sort column and
            // orderby 0 gives (0, 'doc_date', 'Дата', nullif('', ''), 0), so its sort_column is
            // stored as NULL.
            rows << FormatText(QStringLiteral("(%d, '%s', '%s', nullif('%s', ''), %d)"),
                               {i, Txt(column.Field_name()), Txt(column.Column_name()), Txt(column.Sort_column()),
                                column.Orderby()});
        }
        // The select joins the one row of the category to the list of values, which gives each
        // column row its doc_category_id without asking for the id first. If no row had the code,
        // the insert would add nothing and raise nothing. The places are numbered because the rows
        // stand before the code in the text but after it in the arguments.
        ExecuteStatementFmt(QStringLiteral("insert into\r\n"
                                           "  doc_list_columns (doc_category_id, field_name, column_name, sort_column, orderby)\r\n"
                                           "select\r\n"
                                           "  doc_categories.doc_category_id,\r\n"
                                           "  c.field_name,\r\n"
                                           "  c.column_name,\r\n"
                                           "  c.sort_column,\r\n"
                                           "  c.orderby\r\n"
                                           "from\r\n"
                                           "  doc_categories,\r\n"
                                           "  (values\r\n"
                                           "    %1:s) as c (n, field_name, column_name, sort_column, orderby)\r\n"
                                           "where\r\n"
                                           "  doc_categories.code = '%0:s'\r\n"
                                           "order by\r\n"
                                           "  c.n"),
                            {Txt(code), rows.join(QStringLiteral(",\r\n    "))});
    }

    // Filters, likewise.
    ExecuteStatementFmt(QStringLiteral("delete from\r\n"
                                       "  doc_filters\r\n"
                                       "using\r\n"
                                       "  doc_categories\r\n"
                                       "where\r\n"
                                       "  doc_filters.doc_category = doc_categories.doc_category_id\r\n"
                                       "  and doc_categories.code = '%s'"),
                        {Txt(code)});
    // The stored filters have been deleted by now, with keepQuery too, so a category that has no
    // filters in the catalog ends with none. Unlike the columns, filters are not spared for an
    // unwritten query.
    const TXMLFilters filters = record.Filters();
    if (filters.Count() > 0) {
        QStringList rows;
        for (int i = 0; i < filters.Count(); ++i) {
            const TXMLFilter filter = filters.Item(i);
            // A second filter "period" without a field gives (1, 'period', nullif('', '')), so its
            // filter_field is stored as NULL.
            rows << FormatText(QStringLiteral("(%d, '%s', nullif('%s', ''))"),
                               {i, Txt(filter.Filter_mnemonic()), Txt(filter.Filter_field())});
        }
        ExecuteStatementFmt(QStringLiteral("insert into\r\n"
                                           "  doc_filters (doc_category, filter_mnemonic, filter_field)\r\n"
                                           "select\r\n"
                                           "  doc_categories.doc_category_id,\r\n"
                                           "  f.filter_mnemonic,\r\n"
                                           "  f.filter_field\r\n"
                                           "from\r\n"
                                           "  doc_categories,\r\n"
                                           "  (values\r\n"
                                           "    %1:s) as f (n, filter_mnemonic, filter_field)\r\n"
                                           "where\r\n"
                                           "  doc_categories.code = '%0:s'\r\n"
                                           "order by\r\n"
                                           "  f.n"),
                            {Txt(code), rows.join(QStringLiteral(",\r\n    "))});
    }

    // Rights: only added, never taken away.
    const TXMLRights rights = record.Rights();
    // An empty list would give "in ()", which PostgreSQL rejects as a syntax error; this message
    // names the category instead. By this point the statements for the row, the columns and the
    // filters have already been issued.
    if (rights.Count() == 0)
        throw Exception(FormatText(QStringLiteral("Категория \"%0:s\" (%1:s) не содержит информации о правах."),
                                   {record.Name(), code}));
    QStringList groups;
    for (int i = 0; i < rights.Count(); ++i)
        groups << SqlLiteral(rights.Item(i));
    // Groups are matched by name, and a name that s_groups does not have adds no row and raises
    // nothing. The "not exists" makes a repeated run harmless: if the catalog gives the right to
    // two groups and one already has it, one row is added. Rights granted outside the catalog
    // stay.
    ExecuteStatementFmt(QStringLiteral("insert into\r\n"
                                       "  s_users_doc_categories_rights (group_id, doc_category_id)\r\n"
                                       "select\r\n"
                                       "  s_groups.Group_ID,\r\n"
                                       "  doc_categories.doc_category_id\r\n"
                                       "from\r\n"
                                       "  s_groups,\r\n"
                                       "  doc_categories\r\n"
                                       "where\r\n"
                                       "  doc_categories.code = '%0:s'\r\n"
                                       "  and s_groups.Group_Name in (%1:s)\r\n"
                                       "  and not exists (select 1\r\n"
                                       "                  from\r\n"
                                       "                    s_users_doc_categories_rights rights\r\n"
                                       "                  where\r\n"
                                       "                    rights.group_id = s_groups.Group_ID\r\n"
                                       "                    and rights.doc_category_id = doc_categories.doc_category_id)"),
                        {Txt(code), groups.join(QStringLiteral(", "))});
    // Logged last, so a category that raised on its way here is not reported as one whose query
    // was kept.
    if (keepQuery)
        LogLine(QStringLiteral("[предупреждение] Запрос категории \"%1\" в файле описаний ещё не написан (заглушка): "
                               "сохранённый запрос оставлен как был.")
                    .arg(code));
}

// Writes the records in their order, as WriteCategory of each would: a run of
// records that can be written at once goes to the server as one piece, which,
// should it fail, gives way to WriteCategory of each, to leave and raise what
// they leave and raise.
void WriteCategories(const std::vector<TXMLDoc_category_sql>& records, bool keepUnwrittenQuery)
{
    // Holds the consecutive records that are waiting to be written together. It is emptied by each
    // writeRun and never reaches past a record that has to be written alone.
    std::vector<TXMLDoc_category_sql> run;
    const auto writeRun = [&run] {
        // A single record gains nothing from being joined, so it takes the plain path. Records
        // that share a code also go one by one, so that the second finds the row made by the first
        // and overwrites its values.
        if (run.size() > 1 && CategoryCodesDistinct(run)) {
            // A copy is taken because run is cleared at the end of this lambda, while the fallback
            // needs the records for as long as the piece may still have to run. The inner lambda
            // captures it by value for the same reason.
            const std::vector<TXMLDoc_category_sql> together = run;
            ExecutePlpgsqlPiece(CategoriesAtOncePlpgsql(together), [together] {
                for (const TXMLDoc_category_sql& record : together)
                    WriteCategory(record);
            });
        } else {
            // The flag keepUnwrittenQuery is not passed on for a run. A record that needs it
            // writes a line to the protocol, and such records are written alone in the loop below.
            for (const TXMLDoc_category_sql& record : run)
                WriteCategory(record);
        }
        run.clear();
    };
    for (const TXMLDoc_category_sql& record : records) {
        // For the records A, B, C, D, where only C cannot be written at once, A and B go as one
        // piece, then C alone, then D by the last writeRun.
        if (CategoryWritableAtOnce(record)) {
            run.push_back(record);
            continue;
        }
        // The waiting records go out before this one, which keeps the order of the list; if this
        // record raises, those before it have already been passed on.
        writeRun();
        WriteCategory(record, keepUnwrittenQuery);
    }
    // Without this call the records after the last one written alone would be lost, and so would
    // the whole list when all of them can be written at once.
    writeRun();
}

} // namespace

QStringList TSQLStatements::DocCategoriesToWrite(const QStringList& codes) const
{
    if (codes.isEmpty())
        return {};
    const TXMLDoc_category_sqls categories = FSqlStatements.Doc_category_sqls();
    QStringList rows;
    for (int n = 0; n < codes.size(); ++n) {
        // A code that the catalog lacks, or a query not written yet, raises out of the method.
        // Both happen outside the try block, so neither is mistaken for a database that cannot
        // answer.
        const TXMLDoc_category_sql record = FindCatalogCategory(categories, codes.at(n));
        // The position n travels with the digest row and comes back as the first column of the
        // result, which is how a differing row is traced to its code.
        rows << CategoryDigestRow(n, record, CategoryStatement(record));
    }
    const QString sql = CategoriesDifferingSql(rows);
    QStringList changed;
    try {
        QueryCloser closer;
        // It only reads: what the run knows of the columns stays.
        QSqlQuery& q = OpenCatalogQuery(sql);
        // For the codes "a", "b", "c", the result rows 0 and 2 give "a" and "c".
        while (q.next())
            changed << codes.at(q.value(0).toInt());
    } catch (const EUpdateSqlError&) {
        // Rows collected so far are dropped and every code is reported, so at worst a category is
        // written that had not changed. Only errors of the SQL itself are treated this way; other
        // exceptions pass through.
        return codes;
    }
    return changed;
}

QString TSQLStatements::GetDocCategorySqls(const QString& cat_name, const QString& parent_cat_name,
                                           TDBSupport DBType) const
{
    Q_UNUSED(DBType);
    const TXMLDoc_category_sqls categories = FSqlStatements.Doc_category_sqls();
    // Stays empty when no category bears the parent caption. The second loop then compares with an
    // empty parent code and so looks among the root categories, which is also how a root category
    // is found with an empty parent_cat_name.
    QString parentCode;
    for (int i = 0; i < categories.Count(); ++i) {
        const TXMLDoc_category_sql record = categories.Item(i);
        // Captions need not be unique in the tree; the first category with this caption, at any
        // level, is taken as the parent.
        if (SameText(record.Name(), parent_cat_name)) {
            parentCode = record.Code();
            break;
        }
    }
    for (int i = 0; i < categories.Count(); ++i) {
        const TXMLDoc_category_sql record = categories.Item(i);
        // Both the parent and the caption have to fit, since one caption may stand under several
        // parents. The first such record decides, whether it returns or raises.
        if (!SameText(record.Parent_code(), parentCode) || !SameText(record.Name(), cat_name))
            continue;
        const TXmlBoundNode statement = record.StatementNode();
        if (statement.IsNull())
            throw Exception(FormatText(QStringLiteral("Не найден узел <statement> для категории \"%0:s/%1:s\"."),
                                       {parent_cat_name, cat_name}));
        const QString text = statement.Text();
        CheckCatalogTextWritten(text, FormatText(QStringLiteral("Запрос категории с кодом \"%s\""), {record.Code()}));
        return text;
    }
    // An unknown category gives an empty text, not an exception, so the caller has to test for it.
    return QString();
}

QString TSQLStatements::GetDocCategorySqlByCode(const QString& Code) const
{
    const TXMLDoc_category_sqls categories = FSqlStatements.Doc_category_sqls();
    for (int i = 0; i < categories.Count(); ++i) {
        const TXMLDoc_category_sql record = categories.Item(i);
        // The code alone identifies the category, so no parent is looked up. Letter case is
        // ignored, whereas UpdateDocCategory needs the code exactly as the catalog writes it.
        if (!SameText(record.Code(), Code))
            continue;
        const TXmlBoundNode statement = record.StatementNode();
        if (statement.IsNull())
            throw Exception(FormatText(QStringLiteral("Не найден узел <statement> для категории \"%0:s\"."),
                                       {record.Name()}));
        const QString text = statement.Text();
        CheckCatalogTextWritten(text, FormatText(QStringLiteral("Запрос категории с кодом \"%s\""), {record.Code()}));
        return text;
    }
    return QString();
}

QString TSQLStatements::AddDocCategoryPlpgsql(const QString& Code) const
{
    const TXMLDoc_category_sqls categories = FSqlStatements.Doc_category_sqls();
    bool inCatalog = false;
    // The loop stops at the first exact match. FindCatalogCategory is not used, because it raises
    // for an unknown code where this method returns an empty text.
    for (int i = 0; i < categories.Count() && !inCatalog; ++i)
        inCatalog = categories.Item(i).Code() == Code;
    if (!inCatalog)
        return {};
    // The result is a PL/pgSQL case statement, so it has to be placed inside a function body or a
    // do block; it cannot be run as plain SQL.
    return InsertMissingCategoryPlpgsql(Code, BareCategoryInsert(Code));
}

void TSQLStatements::AddDocCategory(const QString& Code)
{
    // Called only for its exception: a code that the catalog does not have must not get a row. The
    // record it returns is not needed.
    FindCatalogCategory(FSqlStatements.Doc_category_sqls(), Code);
    InsertMissingCategory(Code, BareCategoryInsert(Code));
}

void TSQLStatements::UpdateDocCategory(const QString& Code)
{
    WriteCategory(FindCatalogCategory(FSqlStatements.Doc_category_sqls(), Code));
}

void TSQLStatements::UpdateDocCategoryKeepingUnwrittenQuery(const QString& Code)
{
    WriteCategory(FindCatalogCategory(FSqlStatements.Doc_category_sqls(), Code), true);
}

void TSQLStatements::UpdateDocCategoryList(const QStringList& codes, bool keepingUnwrittenQuery)
{
    const TXMLDoc_category_sqls categories = FSqlStatements.Doc_category_sqls();
    std::vector<TXMLDoc_category_sql> records;
    for (const QString& code : codes) {
        try {
            // Looking up the codes first lets neighbouring categories be written together, but it
            // also finds an unknown code before anything is written, which the handler below makes
            // up for.
            records.push_back(FindCatalogCategory(categories, code));
        } catch (const Exception&) {
            // The codes before it are written first, as one by one.
            WriteCategories(records, keepingUnwrittenQuery);
            // Passes on the exception for the unknown code. For the codes "a", "b", "x", "c" with
            // "x" unknown, "a" and "b" are written, "x" raises and "c" is not reached. Should
            // writing "a" or "b" raise, that exception leaves the method instead.
            throw;
        }
    }
    WriteCategories(records, keepingUnwrittenQuery);
}

void TSQLStatements::UpdateDocCategories()
{
    const TXMLDoc_category_sqls categories = FSqlStatements.Doc_category_sqls();
    std::vector<TXMLDoc_category_sql> records;
    for (int i = 0; i < categories.Count(); ++i)
        records.push_back(categories.Item(i));
    // With false, a category whose list query is not written yet raises; the categories before it
    // have been passed on by then, and those after it are not written.
    WriteCategories(records, false);
}

void TSQLStatements::UpdateDocCategoryCodeColumnByCaption()
{
    // The column parent_category_id marks the caption model. Without it there is nothing to
    // convert, and the statements below, which name the column, would fail.
    if (!ColumnExists(QStringLiteral("doc_categories"), QStringLiteral("parent_category_id")))
        return;
    // The old caption has a Latin capital C as the first letter of its second word.
    ExecuteStatement(QStringLiteral("update\r\n"
                                    "  doc_categories\r\n"
                                    "set\r\n"
                                    "  caption = 'Счета / Счета-фактуры'\r\n"
                                    "where\r\n"
                                    "  caption = 'Счета / Cчета-фактуры'"));
    // The invoices and the lists of electronic documents move from the reports
    // up to the root of the depository's document flow, as the catalog has them.
    ExecuteStatement(QStringLiteral("update\r\n"
                                    "  doc_categories\r\n"
                                    "set\r\n"
                                    "  parent_category_id = kvb_doc_flow.doc_category_id\r\n"
                                    "from\r\n"
                                    "  doc_categories kvb_doc_flow\r\n"
                                    "  join doc_categories kvb_reports on kvb_reports.parent_category_id = kvb_doc_flow.doc_category_id\r\n"
                                    "where\r\n"
                                    "  kvb_doc_flow.caption = 'Документооборот с КВБ'\r\n"
                                    "  and kvb_doc_flow.parent_category_id is null\r\n"
                                    "  and kvb_reports.caption = 'Отчеты'\r\n"
                                    "  and doc_categories.caption in ('Счета / Счета-фактуры', 'Описи ЭД')\r\n"
                                    "  and doc_categories.parent_category_id = kvb_reports.doc_category_id"));
    // The two corrections above have to come first, since the rows are now looked up by the
    // catalog's captions and parents. A row that still had its old caption or parent would not be
    // found and would stay without a code.
    const TXMLDoc_category_sqls categories = FSqlStatements.Doc_category_sqls();
    for (int i = 0; i < categories.Count(); ++i) {
        const TXMLDoc_category_sql record = categories.Item(i);
        // A root category is matched by its caption and the absence of a parent, so a category
        // with the same caption deeper in the tree is not given this code.
        if (record.Parent_code().isEmpty()) {
            ExecuteStatementFmt(QStringLiteral("update\r\n"
                                               "  doc_categories\r\n"
                                               "set\r\n"
                                               "  code = '%0:s'\r\n"
                                               "where\r\n"
                                               "  caption = '%1:s'\r\n"
                                               "  and parent_category_id is null"),
                                {Txt(record.Code()), Txt(record.Name())});
            continue;
        }
        // The catalog lists every parent before its children.
        for (int j = 0; j < i; ++j) {
            // Only the records before this one are searched for the parent. When none of them has
            // the parent code, the record is passed over and its row gets no code.
            const TXMLDoc_category_sql parent = categories.Item(j);
            if (parent.Code() != record.Parent_code())
                continue;
            // A row is found by its own caption together with its parent's, because a caption
            // alone may occur in several branches. No match gives NULL, and nothing is updated;
            // two matches make PostgreSQL raise, as the subquery may return one row at most.
            ExecuteStatementFmt(QStringLiteral("update\r\n"
                                               "  doc_categories\r\n"
                                               "set\r\n"
                                               "  code = '%0:s'\r\n"
                                               "where\r\n"
                                               "  doc_category_id = \r\n"
                                               "    (select\r\n"
                                               "      doc_categories.doc_category_id\r\n"
                                               "    from\r\n"
                                               "      doc_categories\r\n"
                                               "      join doc_categories parent_doc_categories on \r\n"
                                               "        parent_doc_categories.doc_category_id = doc_categories.parent_category_id\r\n"
                                               "    where\r\n"
                                               "      doc_categories.caption = '%1:s'\r\n"
                                               "      and parent_doc_categories.caption = '%2:s')"),
                                {Txt(record.Code()), Txt(record.Name()), Txt(parent.Name())});
            // Codes are taken as unique, so the first parent found is the only one used, and at
            // most one update is issued for each record.
            break;
        }
    }
}

// Asks the database for each category whether its row exists, so the texts fit the state at the
// time of the call and should be run against that same state. They cover the row of doc_categories
// only, not columns, filters or rights. A duplicated code or an unwritten query raises, and the
// texts added before it stay in aList.
void TSQLStatements::LoadDocCatSql(QStringList& aList)
{
    const TXMLDoc_category_sqls categories = FSqlStatements.Doc_category_sqls();
    for (int i = 0; i < categories.Count(); ++i) {
        const TXMLDoc_category_sql record = categories.Item(i);
        const QString code = record.Code();
        // The database is only read here. Both formats use the same numbered places, so the one
        // argument list below serves either: %0 is the code, which stands last in the update and
        // first in the insert.
        const QString format = CategoryExists(code)
            ? QStringLiteral("update\r\n"
                             "  doc_categories\r\n"
                             "set\r\n"
                             "  caption = '%1:s',\r\n"
                             "  parent_code = nullif('%2:s', ''),\r\n"
                             "  sort_order = '%3:d',\r\n"
                             "  SQL_str = '%4:s',\r\n"
                             "  expandable = '%5:s',\r\n"
                             "  tuneable = '%6:s'\r\n"
                             "where\r\n"
                             "  code = '%0:s'")
            : QStringLiteral("insert into\r\n"
                             "  doc_categories\r\n"
                             " (code,\r\n"
                             "  caption,\r\n"
                             "  parent_code,\r\n"
                             "  sort_order,\r\n"
                             "  SQL_str,\r\n"
                             "  expandable,\r\n"
                             "  tuneable)\r\n"
                             "values\r\n"
                             " ('%0:s',\r\n"
                             "  '%1:s',\r\n"
                             "  nullif('%2:s', ''),\r\n"
                             "  '%3:d',\r\n"
                             "  '%4:s',\r\n"
                             "  '%5:s',\r\n"
                             "  '%6:s')");
        // The apostrophes around each value are in the format, so the values come in without their
        // own. The sort order is quoted as well; PostgreSQL converts such a literal to the type of
        // the column.
        aList << FormatText(format, {Txt(code), Txt(record.Name()), Txt(record.Parent_code()), record.Sort_order(),
                                     QuoteSqlText(CategoryStatement(record), false, false),
                                     YesNo(record.Expandable()), YesNo(record.Tuneable())});
    }
}
