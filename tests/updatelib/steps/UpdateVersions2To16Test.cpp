// Versions 2 to 16: stored statements fixed, the order-17 credit formats of the
// second edition, order 91, field checks, report list columns, reference rows
// and the two tables of the file archive and of order 91.
#include "ChainStepTest.h"

#include "core/Exceptions.h"

#include <QSqlQuery>

extern "C" {
// Declared one by one because the tests pass the address of a single step to RunStep; the last two
// tests go through RunChain instead and need none of these. A step reports failure by throwing,
// since it returns nothing.
void UpdateVersion2();
void UpdateVersion3();
void UpdateVersion4();
void UpdateVersion5();
void UpdateVersion6();
void UpdateVersion7();
void UpdateVersion8();
void UpdateVersion9();
void UpdateVersion10();
void UpdateVersion11();
void UpdateVersion12();
void UpdateVersion13();
void UpdateVersion14();
void UpdateVersion15();
void UpdateVersion16();
}

namespace {

// The step stores this text in SQL_str where a statement has no wording yet, so it must match the
// library's marker to the letter. It is for absent rows: a statement that is already stored stays,
// as the tests of dpnank03 and order90 show.
const char kNotWritten[] = "@NOT_WRITTEN_YET@";

// A database at the version before step V, with the helpers the tests share.
template <int V>
class EarlyStepTest : public ChainStepTest<V - 1>
{
protected:
    using ChainStepTest<V - 1>::Column;
    using ChainStepTest<V - 1>::db;
    using ChainStepTest<V - 1>::Exec;

    // The stored statement, or "missing".
    QString storedSql(const QString& id) const
    {
        // Three outcomes are kept apart: a row with a text gives the text, a row whose SQL_str is
        // null gives "NULL", and no row leaves the variant invalid, which becomes "missing".
        const QVariant v = valueDirect(db(), QStringLiteral("select coalesce(SQL_str, 'NULL') from SQLs where SQL_ID = '%1'").arg(id));
        return v.isValid() ? v.toString() : QStringLiteral("missing");
    }

    // The text is set between quotes as it stands, so it must hold no single quote of its own. The
    // default "old text" is easy to recognise, and lets a test tell a statement that was rewritten
    // from one that was left alone.
    void addSql(const QString& id, const QString& text = QStringLiteral("old text")) const
    {
        Exec(QStringLiteral("insert into SQLs (SQL_ID, SQL_str) values ('%1', '%2')").arg(id, text));
    }

    // The column's type as PostgreSQL names it, or "missing".
    QString columnType(const QString& table, const QString& column) const
    {
        // to_regclass gives null for an unknown table where a cast to regclass would raise an
        // error, so a missing table and a missing column both end as "missing". PostgreSQL keeps
        // the catalogue row of a dropped column, hence attisdropped. atttypmod brings in the
        // length, as in "character varying(18)", which the widening tests compare.
        const QVariant v = valueDirect(db(), QStringLiteral("select format_type(atttypid, atttypmod) from pg_attribute "
                                                            "where attrelid = to_regclass('%1') and attname = '%2' "
                                                            "and not attisdropped")
                                                 .arg(table, column));
        return v.isValid() ? v.toString() : QStringLiteral("missing");
    }

    // Rests on to_regclass giving null for a name it cannot find. It looks the name up along the
    // search path and would also find a view or an index.
    bool tableExists(const QString& table) const
    {
        return !valueDirect(db(), QStringLiteral("select to_regclass('%1')::text").arg(table)).isNull();
    }

    // Whatever the database holds: every table's rows and every column's type,
    // for the steps that must change nothing but the version.
    QString wholeDatabase() const
    {
        QStringList parts;
        const QStringList tables = columnDirect(db(), QStringLiteral("select table_name from information_schema.tables "
                                                                      "where table_schema = current_schema() "
                                                                      "and table_type = 'BASE TABLE' order by 1"));
        // Each row is cast to text as a whole and the rows are sorted before hashing, so their
        // physical order, which an update may change, has no effect. string_agg over no rows is
        // null; coalesce turns that into an empty string for an empty table.
        for (const QString& table : tables)
            parts << table + QStringLiteral(": ")
                         + valueDirect(db(), QStringLiteral("select coalesce(md5(string_agg(t::text, ',' order by t::text)), '') "
                                                            "from %1 t")
                                                 .arg(table))
                               .toString();
        // An empty table has the same empty hash whatever its columns are, so the columns are
        // listed separately to catch a changed structure.
        parts << Column(QStringLiteral("select table_name || '.' || column_name || ' ' || data_type from information_schema.columns "
                                       "where table_schema = current_schema() order by 1"));
        return parts.join(QLatin1Char('\n'));
    }
};

// ---------------------------------------------------------------- step 2

using UpdateVersion2Test = EarlyStepTest<2>;

TEST_F(UpdateVersion2Test, PointsTheThirdSignatureSelectOfOrder03AtTheQuestionnaire)
{
    // Just one of these rows is to change. Descriptor 42 has neighbours with other statements and
    // numbers, and descriptor 43 has the very same statement, type and number, so a step that did
    // not look at the descriptor would change it too.
    Exec(QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values "
                        "(42, 'header', 'SGN', 0), (42, 'sgn03', 'SGN', 1), (42, 'sgn03_old', 'SGN', 2), "
                        "(43, 'sgn03_old', 'SGN', 2)"));

    RunStep(&UpdateVersion2);

    EXPECT_EQ(storedVersion(), QStringLiteral("2"));
    // Lists the whole table, so the four rows inserted above must be the only ones, and an added
    // or lost link would show. The third link of 42 keeps its number 2 and changes only its
    // statement.
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || SQL_ID || ':' || NUM from SQL_descriptors order by 1")),
              QStringLiteral("42:dpnank03:2,42:header:0,42:sgn03:1,43:sgn03_old:2"));
    // The questionnaire select is not written yet: its row stands with the marker.
    EXPECT_EQ(storedSql(QStringLiteral("dpnank03")), QLatin1String(kNotWritten));
}

// A questionnaire select that somebody has stored must not give way to the marker. The step then
// runs a second time on its own result, and both tables have to come out row for row alike.
TEST_F(UpdateVersion2Test, KeepsAStoredQuestionnaireSelectAndRunsTwiceAlike)
{
    addSql(QStringLiteral("dpnank03"), QStringLiteral("select 1"));

    RunStep(&UpdateVersion2);
    const QString first = dump({"SQLs", "SQL_descriptors"});
    RunStep(&UpdateVersion2);

    EXPECT_EQ(storedSql(QStringLiteral("dpnank03")), QStringLiteral("select 1"));
    EXPECT_EQ(dump({"SQLs", "SQL_descriptors"}), first);
}

// ---------------------------------------------------------------- step 3

using UpdateVersion3Test = EarlyStepTest<3>;

TEST_F(UpdateVersion3Test, AddsTheDepositorChecksOfTheOrder17Formats)
{
    // One check that exists already keeps its caption (insert or keep).
    Exec(QStringLiteral("insert into order_checks (order_desc_id, variant, field_name, required, length, caption) "
                        "values (29, '2', 'DEPONENT2', 'Y', 5, 'свой')"));

    RunStep(&UpdateVersion3);

    EXPECT_EQ(storedVersion(), QStringLiteral("3"));
    // Holds rows that must be there and rows that must not: for variant 2, descriptor 32 has
    // DEPONENT2 but no DEPONENT1. The row of descriptor 29 is the one inserted above and still has
    // its own Y, 5 and caption.
    const struct
    {
        int id;
        const char* variant;
        const char* field;
        const char* expected; // required|length|caption, or "missing"
    } cases[] = {
        {26, "1", "DEPONENT1", "N|12|Со счета депо/Депонента"},
        {26, "1", "DEPONENT2", "N|12|На счет депо/Депонента"},
        {26, "2", "DEPONENT1", "N|12|Со счета депо/Депонента"},
        {31, "1", "DEPONENT2", "N|12|На счет депо/Депонента"},
        {37, "1", "DEPONENT1", "N|12|Со счета депо/Депонента"},
        {29, "2", "DEPONENT2", "Y|5|свой"},
        {32, "2", "DEPONENT2", "N|12|На счет депо/Депонента"},
        {32, "2", "DEPONENT1", "missing"},
        {33, "2", "DEPONENT1", "missing"},
        {30, "2", "DEPONENT1", "missing"},
    };
    for (const auto& c : cases) {
        // The id is filled in first and the two texts together in one call. The three numbered
        // places are thus used up in order, and a text that held a percent sign and a digit would
        // not be filled again.
        const QVariant v = valueDirect(db(), QStringLiteral("select concat_ws('|', required, length, caption) from order_checks "
                                                            "where order_desc_id = %1 and variant = '%2' and field_name = '%3'")
                                                 .arg(c.id)
                                                 .arg(QLatin1String(c.variant), QLatin1String(c.field)));
        EXPECT_EQ(v.isValid() ? v.toString() : QStringLiteral("missing"), QString::fromUtf8(c.expected))
            << c.id << "/" << c.variant << " " << c.field;
    }
    // In LIKE the underscore stands for exactly one character, so DEPONENT1 and DEPONENT2 match
    // and DEPONENT_C does not. The total of 22 includes the check inserted above and would reveal
    // one added for a descriptor that the cases do not name.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from order_checks where field_name like 'DEPONENT_'")).toInt(), 22);
}

TEST_F(UpdateVersion3Test, FixesStoredStatementsKeepsOrder21OpenCloseOfVariant7AndRunsTwiceAlike)
{
    for (const char* id : {"order170_cpy", "order174_cpy", "chfacbnk", "order90"})
        addSql(QLatin1String(id));
    // Each of the last three rows differs from the first in one thing: the variant, the field or
    // the descriptor. Only the first, the OPEN_CLOSE check of order 21 in variant 1, may
    // disappear, so a condition that is too wide loses one of the others.
    Exec(QStringLiteral("insert into order_checks (order_desc_id, variant, field_name, required, length, caption) values "
                        "(21, '1', 'OPEN_CLOSE', 'Y', 0, 'a'), (21, '7', 'OPEN_CLOSE', 'Y', 0, 'b'), "
                        "(21, '1', 'DEPO_ACC_C', 'Y', 0, 'c'), (22, '1', 'OPEN_CLOSE', 'Y', 0, 'd')"));

    RunStep(&UpdateVersion3);
    const QString first = dump({"SQLs", "order_checks", "terminal_reports"});

    EXPECT_EQ(storedSql(QStringLiteral("chfacbnk")),
              QStringLiteral("select prs.security_c, prs.Depo_acc_c, prs.Section_co from o07_pay_req_sec AS prs where prs.doc_id = %d"));
    // %s and %d are part of the stored text and are filled in when the statement is used, so the
    // step has to write them through unchanged.
    EXPECT_TRUE(storedSql(QStringLiteral("order170_cpy")).endsWith(QStringLiteral("DEPONENT1, DEPONENT2, REP_FORM from %s where DOC_ID=%d")));
    EXPECT_TRUE(storedSql(QStringLiteral("order174_cpy")).contains(QStringLiteral("BASE_ACC, BASE_SEC,")));
    // The body select of order 90 is not written yet: the stored one stays.
    EXPECT_EQ(storedSql(QStringLiteral("order90")), QStringLiteral("old text"));
    // A statement left alone for want of a text must not pass unnoticed: the step notes it as a
    // warning in the protocol under the statement's id.
    EXPECT_TRUE(protocol.join(QLatin1Char('\n')).contains(QStringLiteral("[предупреждение] Текст запроса order90 ещё не написан")));
    // The key parts are joined without a separator: 217OPEN_CLOSE is descriptor 21, variant 7.
    // 211OPEN_CLOSE is the one that has gone.
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || variant || field_name from order_checks where field_name in "
                                    "('OPEN_CLOSE', 'DEPO_ACC_C') order by 1")),
              QStringLiteral("211DEPO_ACC_C,217OPEN_CLOSE,221OPEN_CLOSE"));
    // The report form belongs to no order type. Joining with || makes the whole text null if one
    // part is, so the null is replaced to keep the line readable.
    EXPECT_EQ(Column(QStringLiteral("select coalesce(order_type_id, 'NULL') || ' ' || report_form from terminal_reports "
                                    "where report_form = 'MS012'")),
              QStringLiteral("NULL MS012"));

    RunStep(&UpdateVersion3);
    EXPECT_EQ(dump({"SQLs", "order_checks", "terminal_reports"}), first);
}

// ---------------------------------------------------------------- step 4

using UpdateVersion4Test = EarlyStepTest<4>;

TEST_F(UpdateVersion4Test, CreatesTheFileArchiveAndMarksTheFilesNotArchived)
{
    // At this version the files have no archived mark yet, so these rows show that the step marks
    // existing files as well and not only those added later.
    Exec(QStringLiteral("insert into files (file_id, file_name) values (1, 'a.txt'), (2, 'b.txt')"));
    // Of the three types, 02 and 03 are to go and 01 is to get its full name. The last check reads
    // the whole table, so a leftover would show.
    Exec(QStringLiteral("insert into o_dest_types (dest_type_id, destination_name) values ('01', 'x'), ('02', 'y'), ('03', 'z')"));

    RunStep(&UpdateVersion4);

    EXPECT_EQ(storedVersion(), QStringLiteral("4"));
    EXPECT_EQ(columnType(QStringLiteral("files_arh"), QStringLiteral("file_id")), QStringLiteral("integer"));
    EXPECT_EQ(columnType(QStringLiteral("files_arh"), QStringLiteral("file_body")), QStringLiteral("bytea"));
    EXPECT_EQ(columnType(QStringLiteral("files_arh"), QStringLiteral("file_sign")), QStringLiteral("bytea"));
    // indkey holds the numbers of the indexed columns; matching them with attnum gives the names.
    // A key of more columns would give more than the one name.
    EXPECT_EQ(Column(QStringLiteral("select a.attname from pg_index i join pg_attribute a on a.attrelid = i.indrelid "
                                    "and a.attnum = any(i.indkey) where i.indrelid = 'files_arh'::regclass and i.indisprimary")),
              QStringLiteral("file_id"));
    EXPECT_EQ(columnType(QStringLiteral("files"), QStringLiteral("archived")), QStringLiteral("character varying(1)"));
    EXPECT_EQ(Column(QStringLiteral("select file_id || archived from files order by 1")), QStringLiteral("1N,2N"));
    EXPECT_EQ(Column(QStringLiteral("select dest_type_id || ' ' || destination_name from o_dest_types")),
              QStringLiteral("01 Для выплаты доходов и денежных средств от погашения по еврооблигациям"));
}

TEST_F(UpdateVersion4Test, ARunAgainKeepsTheArchiveTableAndTheArchivedMarks)
{
    Exec(QStringLiteral("insert into files (file_id, file_name) values (1, 'a.txt'), (2, 'b.txt')"));
    RunStep(&UpdateVersion4);
    // File 1 has since been moved to the archive.
    Exec(QStringLiteral("insert into files_arh (file_id, file_body) values (1, 'body')"));
    Exec(QStringLiteral("update files set archived = 'Y' where file_id = 1"));
    // This file comes in without a mark, between the two runs. It has to end with N while file 1
    // keeps its Y, so a second run may not set the mark of all files anew.
    Exec(QStringLiteral("insert into files (file_id, file_name) values (3, 'c.txt')"));

    RunStep(&UpdateVersion4);

    EXPECT_EQ(Column(QStringLiteral("select file_id || archived from files order by 1")), QStringLiteral("1Y,2N,3N"));
    // encode with "escape" shows the bytes of a bytea as readable text, so the archived body can
    // be compared directly. A table created anew would have lost it.
    EXPECT_EQ(Column(QStringLiteral("select file_id || ':' || encode(file_body, 'escape') from files_arh")), QStringLiteral("1:body"));
}

// ---------------------------------------------------------------- step 5

using UpdateVersion5Test = EarlyStepTest<5>;

TEST_F(UpdateVersion5Test, RewritesTheSectionAndPaymentRequestSelects)
{
    addSql(QStringLiteral("opensec2"));
    addSql(QStringLiteral("chfacbnk"));

    RunStep(&UpdateVersion5);

    EXPECT_EQ(storedVersion(), QStringLiteral("5"));
    // This statement carries the placeholder %0:d, where others in this table have %d. A
    // replacement of "%d" does not touch it, so the two forms must not be mixed up.
    EXPECT_TRUE(storedSql(QStringLiteral("opensec2"))
                    .startsWith(QStringLiteral("select SECTION_1 from order01 where DOC_ID = %0:d and not (SECTION_1 = '' or")));
    // Together with the beginning checked above this pins the first and the last of the section
    // fields and the final sort.
    EXPECT_TRUE(storedSql(QStringLiteral("opensec2")).endsWith(QStringLiteral("(SECTION_4 = '' or SECTION_4 is null) order by 1")));
    EXPECT_TRUE(storedSql(QStringLiteral("chfacbnk")).startsWith(QStringLiteral("select prs.security_c,")));
}

// ---------------------------------------------------------------- step 6

using UpdateVersion6Test = EarlyStepTest<6>;

TEST_F(UpdateVersion6Test, AddsTheTradeDateOfOrder142AndTheStatusColumnOfTheReportLists)
{
    for (const char* id : {"order142_cpy", "order142", "sec142"})
        addSql(QLatin1String(id));
    // Starts as active, because the step is expected to switch the descriptor off; with N from the
    // start the check below would prove nothing.
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) values (23, '142', 'Y')"));
    Exec(QStringLiteral("insert into doc_categories (doc_category_id, caption, sql_str) values (23, 'Отчеты', 'select 23')"));

    RunStep(&UpdateVersion6);
    const QString first = dump({"SQLs", "order_checks", "order_descriptors", "doc_categories", "doc_list_columns"});

    EXPECT_EQ(storedVersion(), QStringLiteral("6"));
    EXPECT_EQ(columnType(QStringLiteral("order142"), QStringLiteral("trade_date")), QStringLiteral("timestamp(3) without time zone"));
    // The places are filled in this order: target table, new document id, source table, source id.
    // A new column such as trade_date has to come at the position it has in the table, since the
    // insert names no columns.
    EXPECT_EQ(storedSql(QStringLiteral("order142_cpy")),
              QStringLiteral("insert into %s select %d as DOC_ID, SECTION_CODE, BASED_ON, trade_date from %s where DOC_ID=%d"));
    EXPECT_EQ(storedSql(QStringLiteral("sec142")), QStringLiteral("select SECTION_CODE, BASED_ON, trade_date from order142 where DOC_ID = %d"));
    EXPECT_TRUE(storedSql(QStringLiteral("order142")).contains(QStringLiteral("o.SECTION_CODE, o.BASED_ON, o.trade_date from")));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', variant, field_name, required, length, caption) from order_checks "
                                    "where order_desc_id = 23")),
              QStringLiteral("1|trade_date|Y|0|Дата торгов"));
    EXPECT_EQ(Scalar(QStringLiteral("select isactive from order_descriptors where order_desc_id = 23")).toString(), QStringLiteral("N"));
    // Reads the whole table: category 23 and categories 28 to 32 each get the status column once.
    // Categories 24 to 27 get none.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', doc_category_id, field_name, column_name, sort_column) "
                                    "from doc_list_columns order by doc_category_id")),
              QStringLiteral("23|status_name|Состояние документа|ds.description,28|status_name|Состояние документа|ds.description,"
                             "29|status_name|Состояние документа|ds.description,30|status_name|Состояние документа|ds.description,"
                             "31|status_name|Состояние документа|ds.description,32|status_name|Состояние документа|ds.description"));
    // The report list queries are not written yet: the category keeps its own.
    EXPECT_EQ(Scalar(QStringLiteral("select sql_str from doc_categories where doc_category_id = 23")).toString(), QStringLiteral("select 23"));

    RunStep(&UpdateVersion6);
    EXPECT_EQ(dump({"SQLs", "order_checks", "order_descriptors", "doc_categories", "doc_list_columns"}), first);
}

// Compares what the stored text yields and not its wording, since a statement kept as data is not
// checked by PostgreSQL until it is run.
TEST_F(UpdateVersion6Test, TheStoredBodySelectOfOrder142Runs)
{
    // Puts a statement in place first, so that the step has a row to rewrite.
    addSql(QStringLiteral("order142"));
    RunStep(&UpdateVersion6);

    Exec(QStringLiteral("insert into documents (doc_id) values (7)"));
    Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (7, 23)"));
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id) values (23, '142')"));
    Exec(QStringLiteral("insert into order142 (doc_id, section_code, trade_date) values (7, 'S1', '2004-05-06')"));
    // Fills the document id the way a caller would and then reads the statement as a subquery.
    // This lets the test choose its columns by name, so it does not depend on their order.
    const QString select = storedSql(QStringLiteral("order142")).replace(QStringLiteral("%d"), QStringLiteral("7"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', id, order_t_id, section_code, trade_date::date) from (%1) s").arg(select)),
              QStringLiteral("7|142|S1|2004-05-06"));
}

// ---------------------------------------------------------------- step 7

using UpdateVersion7Test = EarlyStepTest<7>;

TEST_F(UpdateVersion7Test, ReplacesTheAccountTypesAndFiltersProcessedAndReceivedDocuments)
{
    // The rows that come with the database are cleared first, so that the full lists expected
    // below depend on nothing but the rows written here and the step.
    Exec(QStringLiteral("delete from o_account_type"));
    Exec(QStringLiteral("insert into o_account_type (account_type, type_name) values ('X', 'старый')"));
    Exec(QStringLiteral("delete from doc_status"));
    // All three start with 0. SENT is there to show that the step marks PRCSD and RCVD by name and
    // leaves other states alone.
    Exec(QStringLiteral("insert into doc_status (doc_status, description, filtered) values "
                        "('PRCSD', 'a', 0), ('RCVD', 'b', 0), ('SENT', 'c', 0)"));

    RunStep(&UpdateVersion7);
    const QString first = dump({"o_account_type", "doc_status"});

    EXPECT_EQ(storedVersion(), QStringLiteral("7"));
    EXPECT_EQ(Column(QStringLiteral("select account_type || ' ' || type_name from o_account_type order by 1")),
              QStringLiteral("D Доверительный управляющий,N Номинальный держатель,V Владелец,Z Залогодержатель"));
    EXPECT_EQ(Column(QStringLiteral("select doc_status || filtered from doc_status order by 1")), QStringLiteral("PRCSD1,RCVD1,SENT0"));

    RunStep(&UpdateVersion7);
    EXPECT_EQ(dump({"o_account_type", "doc_status"}), first);
}

// ---------------------------------------------------------------- step 8

class UpdateVersion8Test : public EarlyStepTest<8>
{
protected:
    // The first-edition order-17 descriptors with their statement links and checks.
    void addFirstEdition() const
    {
        // Only these three sources get links, while all ten new descriptors are expected to have
        // some in the end. One source therefore serves several of them. The six links cover those
        // that are to be renamed as well as the two, order170_chk and header, that stay.
        for (int id : {26, 30, 32})
            Exec(QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values "
                                "(%1, 'order170', 'DBF', 0), (%1, 'order170_chk', 'CHK', 0), (%1, 'order170_cpy', 'CPY', 0), "
                                "(%1, 'report170', 'RPT', 0), (%1, 'header', 'SGN', 0), (%1, 'transpawn', 'SGN', 1)")
                     .arg(id));
        // The caption carries the descriptor's id, as in "Номер сделки 29", so a copied check
        // shows which source it came from. A single arg call fills both places of %1.
        for (int id : {26, 29, 30, 31, 32, 33, 34, 35, 36, 37})
            Exec(QStringLiteral("insert into order_checks (order_desc_id, variant, field_name, required, length, caption) "
                                "values (%1, '1', 'DEAL_NUM', 'Y', 16, 'Номер сделки %1')")
                     .arg(id));
        // Only descriptor 26 has a check of securities, so exactly one copy is expected, under 46.
        Exec(QStringLiteral("insert into sec_checks (order_desc_id, variant, field_name, required, length, caption) "
                            "values (26, '1', 'SEC_CODE', true, 12, 'Код ц/б')"));
    }

    // Puts the links of one descriptor on one line, such as "CHK0=order170_chk": type, number and
    // statement. The sort is by that text, so the result does not depend on the order in which the
    // links were inserted.
    QString links(int id) const
    {
        return Column(QStringLiteral("select SQL_TYPE || NUM || '=' || SQL_ID from SQL_descriptors where order_desc_id = %1 order by 1")
                          .arg(id));
    }

    // Gives the pages by number, as in "1:170_2,2:ANK_DEAL_1", so that a gap or a page moved to
    // another number can be seen.
    QString pages(int id) const
    {
        return Column(QStringLiteral("select page_number || ':' || editor_uid from order_views where order_desc_id = %1 order by "
                                     "page_number")
                          .arg(id));
    }
};

TEST_F(UpdateVersion8Test, RegistersTheSecondEditionDescriptorsWithTheirPages)
{
    addFirstEdition();
    RunStep(&UpdateVersion8);

    EXPECT_EQ(storedVersion(), QStringLiteral("8"));
    // The new descriptors share body table, file template and print form and are registered as not
    // active, so the step alone does not put them into use.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, order_type_id, body_table, template_id, print_form_id, "
                                    "editor_version, isactive) from order_descriptors where order_desc_id between 46 and 55 "
                                    "order by order_desc_id")),
              QStringLiteral("46|17/0|order170|17|15|1|N,47|17/1|order170|17|15|1|N,48|17/2|order170|17|15|1|N,"
                             "49|17/3|order170|17|15|1|N,50|17/6|order170|17|15|1|N,51|17/7|order170|17|15|1|N,"
                             "52|17/20|order170|17|15|1|N,53|17/30|order170|17|15|1|N,54|16/2|order170|17|15|1|N,"
                             "55|16/3|order170|17|15|1|N"));
    // Four of them, 46, 47, 50 and 51, have ANK_DEAL_1 as their second page, which moves reports,
    // history and files to 3, 4 and 5. For the other six these three follow at once as 2, 3 and 4.
    const struct
    {
        int id;
        const char* pages;
    } cases[] = {
        {46, "1:170_2,2:ANK_DEAL_1,3:reports,4:history,5:files"},
        {47, "1:171_2,2:ANK_DEAL_1,3:reports,4:history,5:files"},
        {50, "1:176_2,2:ANK_DEAL_1,3:reports,4:history,5:files"},
        {51, "1:177_2,2:ANK_DEAL_1,3:reports,4:history,5:files"},
        {48, "1:172_2,2:reports,3:history,4:files"},
        {49, "1:172_2,2:reports,3:history,4:files"},
        {52, "1:1720_2,2:reports,3:history,4:files"},
        {53, "1:1730_2,2:reports,3:history,4:files"},
        {54, "1:162_2,2:reports,3:history,4:files"},
        {55, "1:163_2,2:reports,3:history,4:files"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pages(c.id), QLatin1String(c.pages)) << "descriptor " << c.id;
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from dbf_templates where template_id = 17")).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from rpt_templates where print_form_id = 15")).toInt(), 1);
    EXPECT_EQ(columnType(QStringLiteral("order170"), QStringLiteral("sen_bic")), QStringLiteral("character varying(11)"));
    EXPECT_EQ(columnType(QStringLiteral("order170"), QStringLiteral("rec_bic")), QStringLiteral("character varying(11)"));
}

TEST_F(UpdateVersion8Test, CopiesTheLinksAndPointsThemAtTheNewStatements)
{
    addFirstEdition();
    RunStep(&UpdateVersion8);

    // The two lists differ in the last link alone: allFour has transpawn_2 and firstThree still
    // has transpawn. The six descriptors with firstThree get theirs replaced by step 10.
    const QString allFour = QStringLiteral("CHK0=order170_chk,CPY0=o170_2_cpy,DBF0=order170_2,RPT0=report170_2,SGN0=header,SGN1=transpawn_2");
    const QString firstThree = QStringLiteral("CHK0=order170_chk,CPY0=o170_2_cpy,DBF0=order170_2,RPT0=report170_2,SGN0=header,SGN1=transpawn");
    const struct
    {
        int id;
        // A reference to one of the two lists above and not a copy, so both lists have to outlive
        // the array, as they do here.
        const QString& links;
    } cases[] = {
        {46, allFour}, {47, allFour},    {50, allFour},    {51, allFour},    {48, firstThree},
        {49, firstThree}, {52, firstThree}, {53, firstThree}, {54, firstThree}, {55, firstThree},
    };
    for (const auto& c : cases)
        EXPECT_EQ(links(c.id), c.links) << "descriptor " << c.id;
    // The sources keep their own links.
    EXPECT_EQ(links(26), QStringLiteral("CHK0=order170_chk,CPY0=order170_cpy,DBF0=order170,RPT0=report170,SGN0=header,SGN1=transpawn"));

    // The two bars after report170_2 show that its description and SEC_ID are empty strings. Nulls
    // would have been skipped along with their separators, leaving the id alone.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', SQL_ID, DESCRIPTION, SEC_ID) from SQLs where SQL_ID in "
                                    "('order170_2', 'report170_2') order by 1")),
              QStringLiteral("order170_2|ID;SEC_ID;SECURITY_C;SECURITY_Q;DISCOUNT_I;DISCOUNT_O;MAX_COST;PAWN_LIST|SEC_ID,report170_2||"));
    EXPECT_EQ(storedSql(QStringLiteral("order170_2")), QLatin1String(kNotWritten));
    EXPECT_TRUE(storedSql(QStringLiteral("o170_2_cpy")).endsWith(QStringLiteral("REP_FORM, SEN_BIC, REC_BIC from %s where DOC_ID=%d")));
    // The order of these twelve columns matters beyond this test: PledgeTransferAmountTest reads
    // the amount by position, as the column right after REC_BIC.
    EXPECT_TRUE(storedSql(QStringLiteral("transpawn_2")).startsWith(QStringLiteral("select DEP_ACC_C, COR_ACC_C, SEC_C, COR_SEC_C, BASE_ON, "
                                                                                  "DEAL_NUM, CON_CODE, DEAL_DATE, SEN_ACC, SEN_BIC, REC_ACC, "
                                                                                  "REC_BIC, ")));
}

TEST_F(UpdateVersion8Test, CopiesTheChecksFromTheFirstEdition)
{
    addFirstEdition();
    RunStep(&UpdateVersion8);

    // New descriptor first, source second. From 47 on the source is 18 lower, so 47 comes from 29
    // and 55 from 37; 46 is the exception and comes from 26.
    const int pairs[][2] = {{46, 26}, {47, 29}, {48, 30}, {49, 31}, {50, 32}, {51, 33}, {52, 34}, {53, 35}, {54, 36}, {55, 37}};
    for (const auto& p : pairs)
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', variant, field_name, required, length, caption) from order_checks "
                                        "where order_desc_id = %1 and field_name = 'DEAL_NUM'")
                             .arg(p[0])),
                  QStringLiteral("1|DEAL_NUM|Y|16|Номер сделки %1").arg(p[1]))
            << "descriptor " << p[0];
    // concat_ws writes a boolean as t or f, so the required flag appears here as t and not as the
    // Y used in order_checks.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, field_name, required, length) from sec_checks order by 1")),
              QStringLiteral("26|SEC_CODE|t|12,46|SEC_CODE|t|12"));
}

// The values of the existing descriptor all differ from those the step would write (1, 2, 3 and Y
// against 17, 15, 1 and N), so an overwritten field could not go unseen.
TEST_F(UpdateVersion8Test, KeepsAnExistingDescriptor46WithItsPagesAndRunsTwiceAlike)
{
    addFirstEdition();
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, body_table, template_id, print_form_id, "
                        "editor_version, isactive) values (46, '17/0', 'order170', 1, 2, 3, 'Y')"));
    Exec(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values (46, '170_2', 7), (46, 'own', 9)"));

    RunStep(&UpdateVersion8);
    const QString first = dump({"order_descriptors", "order_views", "SQLs", "SQL_descriptors", "order_checks", "sec_checks",
                                "dbf_templates", "rpt_templates"});

    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', template_id, print_form_id, editor_version, isactive) from "
                                    "order_descriptors where order_desc_id = 46")),
              QStringLiteral("1|2|3|Y"));
    // A page is recognised by its editor and not by its number: 170_2 is already there as page 7,
    // so the step adds no second one as page 1. The four missing pages are added with their usual
    // numbers, and the page "own" stays.
    EXPECT_EQ(pages(46), QStringLiteral("2:ANK_DEAL_1,3:reports,4:history,5:files,7:170_2,9:own"));

    RunStep(&UpdateVersion8);
    EXPECT_EQ(dump({"order_descriptors", "order_views", "SQLs", "SQL_descriptors", "order_checks", "sec_checks", "dbf_templates",
                    "rpt_templates"}),
              first);
}

// The step copies links and then points some of them at new statements. With the statement in the
// key, a second copy of DBF 0 with order170 no longer collides with the DBF 0 that now names
// order170_2. A copy that relied on the key alone would bring the old link back beside the new
// one.
TEST_F(UpdateVersion8Test, ASecondRunBringsNoOldLinkBackWhenTheKeyHoldsTheStatement)
{
    // A link table whose key also holds the statement id, so that several
    // statements may share one purpose and number.
    Exec(QStringLiteral("do $$ declare k text; begin select conname into k from pg_constraint where conrelid = "
                        "'sql_descriptors'::regclass and contype = 'p'; execute format('alter table sql_descriptors "
                        "drop constraint %I', k); end $$"));
    Exec(QStringLiteral("alter table SQL_descriptors alter column SQL_ID set not null, "
                        "add constraint test_links_key primary key (order_desc_id, SQL_TYPE, NUM, SQL_ID)"));
    addFirstEdition();

    RunStep(&UpdateVersion8);
    const QString first = dump({"SQL_descriptors"});
    RunStep(&UpdateVersion8);

    EXPECT_EQ(dump({"SQL_descriptors"}), first);
    // One link for each type and number, although this key would allow several.
    EXPECT_EQ(links(46), QStringLiteral("CHK0=order170_chk,CPY0=o170_2_cpy,DBF0=order170_2,RPT0=report170_2,SGN0=header,SGN1=transpawn_2"));
}

// ---------------------------------------------------------------- step 9

using UpdateVersion9Test = EarlyStepTest<9>;

TEST_F(UpdateVersion9Test, WidensDocumentNumbersInPlaceAndUntiesAccountAndSectionTypes)
{
    Exec(QStringLiteral("insert into documents (doc_id, doc_num) values (1, '123456789012345'), (2, null)"));
    // The index is there to show that the column is changed in place. Replacing it by a new column
    // and dropping the old one would take the index with it.
    Exec(QStringLiteral("create index ix_test_doc_num on documents (doc_num)"));
    // The step has to drop this table; on the second run below it is already gone, which must not
    // be an error.
    Exec(QStringLiteral("create table joinzxzzzzzzz (a integer)"));
    addSql(QStringLiteral("order142_chk"));
    addSql(QStringLiteral("chfacbnk"));

    RunStep(&UpdateVersion9);

    EXPECT_EQ(storedVersion(), QStringLiteral("9"));
    EXPECT_EQ(columnType(QStringLiteral("documents"), QStringLiteral("doc_num")), QStringLiteral("character varying(18)"));
    EXPECT_EQ(Column(QStringLiteral("select doc_id || ':' || coalesce(doc_num, 'NULL') from documents order by 1")),
              QStringLiteral("1:123456789012345,2:NULL"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from pg_indexes where indexname = 'ix_test_doc_num'")).toInt(), 1);
    EXPECT_FALSE(tableExists(QStringLiteral("joinzxzzzzzzz")));
    // Looks for the two constraints by name in the catalogue, so the check holds whichever tables
    // they were on.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from pg_constraint where conname in ('account_typesaccounts', "
                                    "'section_typessections')"))
                  .toInt(),
              0);
    EXPECT_EQ(storedSql(QStringLiteral("order142_chk")), QStringLiteral("select SECTION_CODE, BASED_ON, TRADE_DATE from order142 where DOC_ID = %d"));
    EXPECT_TRUE(storedSql(QStringLiteral("chfacbnk")).endsWith(QStringLiteral("where prs.doc_id = %d order by 1, 2, 3")));

    // Again: nothing left to drop, nothing to widen.
    RunStep(&UpdateVersion9);
    EXPECT_EQ(storedVersion(), QStringLiteral("9"));
    EXPECT_EQ(columnType(QStringLiteral("documents"), QStringLiteral("doc_num")), QStringLiteral("character varying(18)"));
}

// Here the column already takes 25 characters and holds a number of that length, which would not
// fit into 18. The step therefore has to look at the present length before it changes the type,
// and leave a greater one as it is.
TEST_F(UpdateVersion9Test, NeverNarrowsAWiderDocumentNumber)
{
    Exec(QStringLiteral("alter table documents alter column doc_num type varchar(25)"));
    Exec(QStringLiteral("insert into documents (doc_id, doc_num) values (1, '1234567890123456789012345')"));

    RunStep(&UpdateVersion9);

    EXPECT_EQ(columnType(QStringLiteral("documents"), QStringLiteral("doc_num")), QStringLiteral("character varying(25)"));
    EXPECT_EQ(Scalar(QStringLiteral("select doc_num from documents")).toString(), QStringLiteral("1234567890123456789012345"));
}

// ---------------------------------------------------------------- step 10

using UpdateVersion10Test = EarlyStepTest<10>;

TEST_F(UpdateVersion10Test, PointsThePledgeTransferOfTheDescriptorsCopiedFrom48)
{
    // All seven start with transpawn. Descriptor 46 is the counter-check: step 8 deals with it, so
    // step 10 must name its descriptors and not replace the statement wherever it finds it.
    for (int id : {46, 48, 49, 52, 53, 54, 55})
        Exec(QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values (%1, 'transpawn', 'SGN', 1)")
                 .arg(id));

    RunStep(&UpdateVersion10);

    EXPECT_EQ(storedVersion(), QStringLiteral("10"));
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || '=' || SQL_ID from SQL_descriptors order by order_desc_id")),
              QStringLiteral("46=transpawn,48=transpawn_2,49=transpawn_2,52=transpawn_2,53=transpawn_2,54=transpawn_2,55=transpawn_2"));
}

// ---------------------------------------------------------------- step 11

using UpdateVersion11Test = EarlyStepTest<11>;

TEST_F(UpdateVersion11Test, WidensAgreementNumbersAndStopsTheOutsideSigner)
{
    // The number has 15 characters, so that the check after the step shows the value came through
    // the change of type unshortened.
    Exec(QStringLiteral("insert into accounts (account_code, agr_num) values ('A1', '123456789012345')"));
    // The setting starts as YES, so the NO expected below can only come from the step.
    Exec(QStringLiteral("insert into control (systemid, varname, VarValue) values ('SYS', 'EXT_SIGN_SEND', 'YES')"));

    RunStep(&UpdateVersion11);
    const QString first = dump({"accounts", "control"});

    EXPECT_EQ(storedVersion(), QStringLiteral("11"));
    EXPECT_EQ(columnType(QStringLiteral("accounts"), QStringLiteral("agr_num")), QStringLiteral("character varying(18)"));
    EXPECT_EQ(Scalar(QStringLiteral("select agr_num from accounts")).toString(), QStringLiteral("123456789012345"));
    EXPECT_EQ(Scalar(QStringLiteral("select VarValue from control where varname = 'EXT_SIGN_SEND'")).toString(), QStringLiteral("NO"));

    RunStep(&UpdateVersion11);
    EXPECT_EQ(dump({"accounts", "control"}), first);
}

// ---------------------------------------------------------------- steps 12 and 13

using UpdateVersion12Test = EarlyStepTest<12>;

TEST_F(UpdateVersion12Test, ChangesOnlyTheStoredVersion)
{
    // wholeDatabase also covers the control table, where the version is meant to change. Writing
    // the same "x" into it before both snapshots takes that one difference out of the comparison.
    Exec(QStringLiteral("update control set VarValue = 'x' where varname = 'SCHEMA_VERSION'"));
    const QString before = wholeDatabase();
    // The real number goes back before the step runs, so the step finds the version it follows on
    // from.
    Exec(QStringLiteral("update control set VarValue = '11' where varname = 'SCHEMA_VERSION'"));

    RunStep(&UpdateVersion12);
    EXPECT_EQ(storedVersion(), QStringLiteral("12"));
    Exec(QStringLiteral("update control set VarValue = 'x' where varname = 'SCHEMA_VERSION'"));
    EXPECT_EQ(wholeDatabase(), before);
}

using UpdateVersion13Test = EarlyStepTest<13>;

// Uses the same masking of the version as the test of step 12, with 12 as the number that is put
// back before the run.
TEST_F(UpdateVersion13Test, ChangesOnlyTheStoredVersion)
{
    Exec(QStringLiteral("update control set VarValue = 'x' where varname = 'SCHEMA_VERSION'"));
    const QString before = wholeDatabase();
    Exec(QStringLiteral("update control set VarValue = '12' where varname = 'SCHEMA_VERSION'"));

    RunStep(&UpdateVersion13);
    EXPECT_EQ(storedVersion(), QStringLiteral("13"));
    Exec(QStringLiteral("update control set VarValue = 'x' where varname = 'SCHEMA_VERSION'"));
    EXPECT_EQ(wholeDatabase(), before);
}

// ---------------------------------------------------------------- step 14

using UpdateVersion14Test = EarlyStepTest<14>;

TEST_F(UpdateVersion14Test, RequiresThePaymentFieldsOfTheSecondEditionTransfers)
{
    // Of the four rows only to_order in categories 23 and 30 is to be renamed. The row of category
    // 24 has the right field in another category, and the row of category 32 has another field, so
    // both conditions are tested.
    Exec(QStringLiteral("insert into doc_list_columns (doc_category_id, field_name, column_name) values "
                        "(23, 'to_order', 'old'), (30, 'to_order', 'old'), (24, 'to_order', 'old'), (32, 'other', 'old')"));

    RunStep(&UpdateVersion14);
    const QString first = dump({"order_checks", "doc_list_columns", "SQLs"});

    EXPECT_EQ(storedVersion(), QStringLiteral("14"));
    // The four payment fields are required for each of these descriptors with a length of 0.
    // Sorting by field name gives the REC fields before the SEN fields.
    for (int id : {52, 54, 55})
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', variant, field_name, required, length, caption) from order_checks "
                                        "where order_desc_id = %1 and field_name in ('SEN_ACC', 'REC_ACC', 'SEN_BIC', 'REC_BIC') "
                                        "order by field_name")
                             .arg(id)),
                  QStringLiteral("1|REC_ACC|Y|0|Счет денежных средств получателя,1|REC_BIC|Y|0|БИК/BIC Банка получателя,"
                                 "1|SEN_ACC|Y|0|Счет денежных средств отправителя,1|SEN_BIC|Y|0|БИК/BIC Банка отправителя"))
            << "descriptor " << id;
    EXPECT_EQ(Column(QStringLiteral("select doc_category_id || ':' || field_name || ':' || column_name from doc_list_columns "
                                    "where field_name in ('to_order', 'other') order by 1")),
              QStringLiteral("23:to_order:По поданному поручению,24:to_order:old,30:to_order:По поданному поручению,32:other:old"));

    RunStep(&UpdateVersion14);
    EXPECT_EQ(dump({"order_checks", "doc_list_columns", "SQLs"}), first);
}

// The amount texts of the signed pledge transfer: a point and two decimals,
// the sign kept, the rounding carried into the whole part; empty for no
// amount from version 15 on.
class PledgeTransferAmountTest : public EarlyStepTest<14>
{
protected:
    // Stores one amount as document 5 and runs the stored statement on it. The value goes into the
    // insert without quotes, so a number and the word null both work. On failure the statement is
    // returned as text, and the failed comparison then shows it.
    QString amountText(const QString& value) const
    {
        // Each call uses document 5 again, so the row of the call before has to go first.
        Exec(QStringLiteral("delete from order170"));
        Exec(QStringLiteral("insert into order170 (doc_id, pay_sum) values (5, %1)").arg(value));
        const QString select = storedSql(QStringLiteral("transpawn_2")).replace(QStringLiteral("%d"), QStringLiteral("5"));
        QSqlQuery q(db());
        if (!q.exec(select) || !q.next())
            return QStringLiteral("failed: ") + select;
        // Counted from 0, column 12 is the thirteenth, right after the twelve from DEP_ACC_C to
        // REC_BIC that the test of step 8 fixes. The null is tested separately because toString
        // would turn it into an empty text, the very thing version 15 introduces.
        return q.isNull(12) ? QStringLiteral("NULL") : q.value(12).toString();
    }
};

TEST_F(PledgeTransferAmountTest, AmountsBecomeTextWithTwoDecimals)
{
    RunStep(&UpdateVersion14);

    // 12.999 has to carry into the whole part and give 13.00 and not 12.100 or 12.00. For -0.05
    // the whole part is 0 and has no sign, so a text put together from whole part and decimals
    // would lose the minus.
    const struct
    {
        const char* value;
        const char* text;
    } cases[] = {
        {"12.5", "12.50"}, {"0", "0.00"}, {"1234567.891", "1234567.89"}, {"12.999", "13.00"}, {"-0.05", "-0.05"}, {"null", "NULL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(amountText(QLatin1String(c.value)), QLatin1String(c.text)) << c.value;

    // Runs on top of step 14 in the same database, as in the real sequence. A missing amount now
    // becomes an empty text, and 7.1 shows that ordinary amounts still get their two decimals.
    RunStep(&UpdateVersion15);
    EXPECT_EQ(amountText(QStringLiteral("null")), QStringLiteral(""));
    EXPECT_EQ(amountText(QStringLiteral("7.1")), QStringLiteral("7.10"));
}

TEST_F(UpdateVersion14Test, TheReportRequestSelectRunsAndEmptiesAZeroOpenCloseMark)
{
    addSql(QStringLiteral("anketa_req"));
    RunStep(&UpdateVersion14);

    // "full" is a reserved word in PostgreSQL and has to be quoted as a column name. The two
    // documents differ in the mark: 0 is to become null, and 2 is to stay.
    Exec(QStringLiteral("insert into order40 (doc_id, rep_form, \"full\", open_close) values (3, 'R1', 'Y', 0), (4, 'R2', 'N', 2)"));
    for (const auto& [id, expected] : {std::pair{3, "R1|Y|NULL"}, std::pair{4, "R2|N|2"}}) {
        const QString select = storedSql(QStringLiteral("anketa_req")).replace(QStringLiteral("%d"), QString::number(id));
        // concat_ws would silently leave out a null mark, so it is made visible as the word NULL.
        // The cast comes first because coalesce needs both values to be of one type.
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', rep_form, \"full\", coalesce(open_close::text, 'NULL')) from (%1) s")
                             .arg(select)),
                  QLatin1String(expected))
            << "document " << id;
    }
}

// ---------------------------------------------------------------- step 15

using UpdateVersion15Test = EarlyStepTest<15>;

TEST_F(UpdateVersion15Test, KeepsTheStatementsNotWrittenYetAndRunsTwiceAlike)
{
    // Rows with a recognisable text are stored first, because the step treats a statement that
    // exists differently from one that is absent: it may not write the marker over it.
    for (const char* id : {"order90", "formdeal", "pawnlist"})
        addSql(QLatin1String(id));

    RunStep(&UpdateVersion15);
    const QString first = dump({"SQLs"});

    EXPECT_EQ(storedVersion(), QStringLiteral("15"));
    EXPECT_EQ(storedSql(QStringLiteral("order90")), QStringLiteral("old text"));
    EXPECT_EQ(storedSql(QStringLiteral("formdeal")), QStringLiteral("old text"));
    EXPECT_TRUE(storedSql(QStringLiteral("transpawn_2")).contains(QStringLiteral("case when PAY_SUM is null then '' else")));

    RunStep(&UpdateVersion15);
    EXPECT_EQ(dump({"SQLs"}), first);
}

// ---------------------------------------------------------------- step 16

class UpdateVersion16Test : public EarlyStepTest<16>
{
protected:
    // The tables that step 16 writes to, taken together, so that one comparison shows whether a
    // second run changed anything. A table the step starts to write to belongs in this list too.
    QString written() const
    {
        return dump({"order_views", "order_codes", "order_descriptors", "order_checks", "SQLs", "SQL_descriptors", "dbf_templates",
                     "terminal_reports"});
    }
};

TEST_F(UpdateVersion16Test, CreatesTheBodyTableOfOrder91)
{
    RunStep(&UpdateVersion16);

    EXPECT_EQ(storedVersion(), QStringLiteral("16"));
    // Numbers from 1 up are the table's own columns; PostgreSQL keeps its system columns below 0.
    // Sorting by the number gives the order of declaration, on which inserts without a column list
    // depend.
    EXPECT_EQ(Column(QStringLiteral("select attname || ' ' || format_type(atttypid, atttypmod) from pg_attribute "
                                    "where attrelid = 'order91'::regclass and attnum > 0 and not attisdropped order by attnum")),
              QStringLiteral("doc_id integer,depo_acc_c character varying(12),deponent_c character varying(12),"
                             "base_on character varying(254),section_co character varying(17)"));
    EXPECT_EQ(Column(QStringLiteral("select a.attname from pg_index i join pg_attribute a on a.attrelid = i.indrelid "
                                    "and a.attnum = any(i.indkey) where i.indrelid = 'order91'::regclass and i.indisprimary")),
              QStringLiteral("doc_id"));
}

TEST_F(UpdateVersion16Test, LeavesAnExistingOrder91TableAsItIs)
{
    // Differs from the step's own table both ways: depo_acc_c is 40 wide and not 12, and there is
    // an extra column. Either would be lost if the table were created anew or adjusted.
    Exec(QStringLiteral("create table order91 (doc_id integer primary key, depo_acc_c varchar(40), extra text)"));
    Exec(QStringLiteral("insert into order91 values (1, 'ACC', 'kept')"));

    RunStep(&UpdateVersion16);

    EXPECT_EQ(columnType(QStringLiteral("order91"), QStringLiteral("depo_acc_c")), QStringLiteral("character varying(40)"));
    EXPECT_EQ(Column(QStringLiteral("select doc_id || depo_acc_c || extra from order91")), QStringLiteral("1ACCkept"));
    // Finding the table must not end the step: the descriptor of order 91 is still registered.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from order_descriptors where order_desc_id = 56")).toInt(), 1);
}

TEST_F(UpdateVersion16Test, RegistersOrder91)
{
    RunStep(&UpdateVersion16);

    // No condition, so these four are all the order codes there are after the step. The period of
    // order 91 is 90, and the other three have 0.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_type_id, order_name, period) from order_codes order by 1")),
              QStringLiteral("14|Перевод по результатам торговой сессии|0,80|Арест ценных бумаг|0,"
                             "91|Закрытие раздела|90,99|Предоставление информации на конец операционного дня|0"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_type_id, body_table, template_id, print_form_id, editor_version, "
                                    "isactive) from order_descriptors where order_desc_id = 56")),
              QStringLiteral("91|order91|18|12|1|N"));
    EXPECT_EQ(Column(QStringLiteral("select page_number || ':' || editor_uid from order_views where order_desc_id = 56 order by 1")),
              QStringLiteral("0:regform,1:91_1,2:reports,3:history,4:files"));
    // The expected order, DEPO_ACC_C before DEPONENT_C, needs a linguistic collation. By byte
    // values the underscore comes after the capital N, and the two would change places.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', variant, field_name, required, length, caption) from order_checks "
                                    "where order_desc_id = 56 order by field_name")),
              QStringLiteral("1|DEPO_ACC_C|Y|12|Счет депо,1|DEPONENT_C|Y|12|Депонент,1|SECTION_CO|Y|17|Раздел счета депо"));
    EXPECT_EQ(Column(QStringLiteral("select SQL_TYPE || NUM || '=' || SQL_ID from SQL_descriptors where order_desc_id = 56 order by 1")),
              QStringLiteral("CHK0=order91_chk,CPY0=o91_cpy,DBF0=order91,RPT0=report91,SGN0=header,SGN1=sgn91,SGN2=sgn91_sec"));
    // The two bars at the end of each row stand for a description and a SEC_ID that are empty
    // strings; nulls would leave no bars. report91 has the marker as its text, since its statement
    // has no wording yet.
    const struct
    {
        const char* id;
        const char* row; // SQL_str|DESCRIPTION|SEC_ID
    } cases[] = {
        {"order91_chk", "select * from order91 where DOC_ID=%d||"},
        {"o91_cpy", "insert into %s select %d as DOC_ID, DEPO_ACC_C, DEPONENT_C, BASE_ON, SECTION_CO from %s where DOC_ID=%d||"},
        {"sgn91", "select DEPO_ACC_C, DEPONENT_C, BASE_ON from order91 where DOC_ID=%d||"},
        {"sgn91_sec", "select SECTION_CO from order91 where DOC_ID=%d||"},
        {"report91", "@NOT_WRITTEN_YET@||"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Scalar(QStringLiteral("select concat_ws('|', SQL_str, DESCRIPTION, SEC_ID) from SQLs where SQL_ID = '%1'")
                             .arg(QLatin1String(c.id)))
                      .toString(),
                  QLatin1String(c.row))
            << c.id;
    EXPECT_EQ(Scalar(QStringLiteral("select concat_ws('|', DESCRIPTION, SEC_ID) from SQLs where SQL_ID = 'order91'")).toString(),
              QStringLiteral("ID;DEP_ID|DEP_ID"));
    EXPECT_EQ(Column(QStringLiteral("select coalesce(order_type_id, 'NULL') || ' ' || report_form from terminal_reports "
                                    "where report_form = 'IS427'")),
              QStringLiteral("NULL IS427"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from dbf_templates where template_id = 18")).toInt(), 1);
}

TEST_F(UpdateVersion16Test, TheStoredStatementsOfOrder91Run)
{
    RunStep(&UpdateVersion16);
    Exec(QStringLiteral("insert into documents (doc_id) values (9)"));
    Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (9, 56)"));
    // Without a column list the values go by position, so this line relies on the column order
    // checked in CreatesTheBodyTableOfOrder91.
    Exec(QStringLiteral("insert into order91 values (9, 'ACC1', 'DEP1', 'основание', 'SEC1')"));

    const QString body = storedSql(QStringLiteral("order91")).replace(QStringLiteral("%d"), QStringLiteral("9"));
    // Document id, order type and dep_id come from the statement along with the columns of
    // order91. The id appears twice, first as id and last as dep_id.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', id, order_t_id, depo_acc_c, deponent_c, base_on, section_co, dep_id) "
                                    "from (%1) s")
                         .arg(body)),
              QStringLiteral("9|91|ACC1|DEP1|основание|SEC1|9"));

    // The copy text fills a table of the same shape under a new id.
    Exec(QStringLiteral("create temporary table order91_copy (like order91)"));
    // replace changes every occurrence, and %s and %d each stand twice in the text. They are
    // therefore replaced with the words around them: the first pair becomes the target table and
    // the new id 10, the second the source table and id 9.
    Exec(storedSql(QStringLiteral("o91_cpy"))
             .replace(QStringLiteral("%s select %d"), QStringLiteral("order91_copy select 10"))
             .replace(QStringLiteral("from %s where DOC_ID=%d"), QStringLiteral("from order91 where DOC_ID=9")));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', doc_id, depo_acc_c, section_co) from order91_copy")),
              QStringLiteral("10|ACC1|SEC1"));
}

TEST_F(UpdateVersion16Test, GivesEveryDescriptorTheRegistrationPageOnce)
{
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id) values (1, '01'), (2, '02'), (3, '03')"));
    // Descriptor 2 has the registration page already, as page 5. It must neither get a second one
    // nor have its own moved to 0.
    Exec(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values (2, 'regform', 5)"));

    RunStep(&UpdateVersion16);
    const QString first = written();

    // The missing pages come in as page 0, ahead of the others. Descriptor 56 is created by this
    // same step, so its page has to be provided for as well.
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || page_number from order_views where editor_uid = 'regform' "
                                    "and order_desc_id in (1, 2, 3, 56) order by 1")),
              QStringLiteral("1:0,2:5,3:0,56:0"));
    // Looks for descriptors without the page and so covers all of them, not just the four listed
    // above.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from order_descriptors d where not exists (select 1 from order_views v "
                                    "where v.order_desc_id = d.order_desc_id and v.editor_uid = 'regform')"))
                  .toInt(),
              0);

    RunStep(&UpdateVersion16);
    EXPECT_EQ(written(), first);
}

TEST_F(UpdateVersion16Test, RewritesTheSecuritiesAndBankSelectsOfOrder07)
{
    for (const char* id : {"chfacbnk", "chbnkprop", "transsec"})
        addSql(QLatin1String(id));

    RunStep(&UpdateVersion16);

    // An empty security code comes out as null, so a caller sees one form of "no security" and not
    // two. The statement is compared to the letter, including the double space after "where".
    EXPECT_EQ(storedSql(QStringLiteral("chfacbnk")),
              QStringLiteral("select case when prs.security_c='' then null else prs.security_c end as security_c, prs.Depo_acc_c, "
                             "prs.Section_co from o07_pay_req_sec AS prs where  prs.doc_id=%d order by 1,2,3"));
    EXPECT_EQ(storedSql(QStringLiteral("transsec")),
              QStringLiteral("select SEC_CODE, QUANTITY from order_sec where DOC_ID = %d order by SEC_CODE, QUANTITY"));
    // Each runs on the tables it reads.
    for (const char* id : {"chfacbnk", "chbnkprop", "transsec"}) {
        // No rows are needed here: running the statement is enough to show that its tables and
        // columns exist and that its syntax holds.
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(storedSql(QLatin1String(id)).replace(QStringLiteral("%d"), QStringLiteral("1")))) << id;
    }
}

// ---------------------------------------------------------------- the chain

// Through the real library: a step that fails is undone whole and the run
// stops at the step before it, with everything earlier kept.
using EarlyChainTest = EarlyStepTest<2>;

TEST_F(EarlyChainTest, AFailingStepLeavesTheVersionOfTheLastGoodStep)
{
    // Step 4 updates the destination types, which this database has lost.
    Exec(QStringLiteral("drop table o_dest_types"));

    // Goes in by connection name and names the range from version 1 to 16. The exception has to
    // reach the caller as a std::runtime_error, or one derived from it, and not be swallowed on
    // the way.
    EXPECT_THROW(RunChain(db().connectionName(), 1, 16), std::runtime_error);

    EXPECT_EQ(storedVersion(), QStringLiteral("3"));
    // This row comes from step 3, so it shows that the work of the steps before the failure was
    // kept, while the checks after it show that of step 4 nothing remains: neither the archive
    // table nor the mark on the files.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from terminal_reports where report_form = 'MS012'")).toInt(), 1);
    EXPECT_FALSE(tableExists(QStringLiteral("files_arh")));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from information_schema.columns where table_name = 'files' "
                                    "and column_name = 'archived'"))
                  .toInt(),
              0);
}

TEST_F(EarlyChainTest, TheWholeRangeRunsFromTheInitialDatabase)
{
    RunChain(db().connectionName(), 1, 16);

    EXPECT_EQ(storedVersion(), QStringLiteral("16"));
    EXPECT_TRUE(tableExists(QStringLiteral("files_arh")));
    EXPECT_TRUE(tableExists(QStringLiteral("order91")));
    // Ten descriptors from step 8, 46 to 55, and number 56 from step 16 make the eleven.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from order_descriptors where order_desc_id between 46 and 56")).toInt(), 11);
}

} // namespace
