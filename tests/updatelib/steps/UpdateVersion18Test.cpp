// Version 18: counters and filters rebuilt with their keys, securities
// attributes, transformations, the second general agreement and the price
// types of sale agreements.
#include "ChainStepTest.h"

#include <QSqlQuery>
#include <QSqlRecord>

// Runs the version 18 update step against a database standing at version 17 and reads back what it
// left there. A test first shapes the tables the step will meet, such as counters without a key or
// filters standing twice, then calls RunStep and compares rows, column types, keys and indexes
// with literal text. The fixture's dump gives one string for the step's results, so that a second
// run can be compared with the first. The preparation has to come before RunStep, because the
// step's handling of old rows is what is being checked.
extern "C" void UpdateVersion18();

namespace {

// The template argument is the version the database holds before the step, which is why the
// failure test expects 17 to remain stored.
class UpdateVersion18Test : public ChainStepTest<17>
{
protected:
    // The rows of what the step writes.
    QString dump() const
    {
        // Each part is one table or query as sorted text, so two dumps are equal when the same
        // rows are there, whatever order they were written in. A row that the second run doubles,
        // drops or changes makes the strings differ.
        QStringList parts;
        // The base class's dump is hidden by the one declared here, so the call has to be
        // qualified.
        parts << ChainStepTest::dump({"s_counters", "doc_filters", "security_type", "o_price_type", "transforms", "out_docs",
                                      "trzt_agr_order_rel", "s_permissions", "s_perm_items", "terminal_reports"});
        parts << Column(QStringLiteral("select concat_ws('|', agrement_code, name, status) from tranzit_agrement_text order by 1"));
        parts << Column(QStringLiteral("select concat_ws('|', SQL_ID, SQL_str) from SQLs order by 1"));
        parts << Column(QStringLiteral("select concat_ws('|', doc_category_id, sql_str) from doc_categories order by 1"));
        parts << Column(QStringLiteral("select concat_ws('|', order_type_id, order_name) from order_codes order by 1"));
        // Index names of the whole schema are included, so an index that a second run adds under
        // another name, or loses, also shows up.
        parts << Column(QStringLiteral("select indexname from pg_indexes where schemaname = current_schema() order by 1"));
        return parts.join(QLatin1Char('\n'));
    }

    // Gives one counter as text for comparison. concat_ws leaves out nulls together with their
    // separator but keeps empty strings: a counter with a null caption and prefix reads
    // 75|2001-05-01|Y|0, while an empty prefix leaves the double bar in 120|2001-12-31|N|Нумератор
    // поручений||3.
    QString counter(const QString& id) const
    {
        const QVariant v = valueDirect(db(), QStringLiteral("select concat_ws('|', counter_value, to_char(counter_date, "
                                                            "'YYYY-MM-DD'), system, caption, prefix, period) from "
                                                            "s_counters where counter_id = '%1'")
                                                 .arg(id));
        // concat_ws does not return null, so an invalid value here means that no row was found,
        // not that the counter's fields are empty.
        return v.isValid() ? v.toString() : QStringLiteral("missing");
    }
};

// The rule checked is one row per counter, chosen by the newest date and then by the higher value.
// DOC_ID has 40, 75 and 90 on three dates; 75 wins because its date, May 1, is the latest,
// although 90 is the larger number.
TEST_F(UpdateVersion18Test, CountersKeepOneRowEachWithTheNewestValue)
{
    // The counters as the old table held them: rows per counter and date, in a
    // database whose table kept no key, so that dates may repeat or be missing.
    Exec(QStringLiteral("alter table s_counters drop constraint if exists pk_s_counters, "
                        "alter column counter_date drop not null"));
    // The table is emptied so that the total counted at the end depends on nothing but the rows
    // inserted here and those the step adds.
    Exec(QStringLiteral("delete from s_counters"));
    Exec(QStringLiteral(
        "insert into s_counters (counter_id, counter_date, counter_value) values "
        "('DOC_ID', '2001-03-01', 40), ('DOC_ID', '2001-05-01', 75), ('DOC_ID', '2001-04-01', 90), "
        "('FILES', '2001-06-01', 5), ('FILES', '2001-06-01', 9), "  // two rows on the newest date
        "('UNDATED', null, 3), ('UNDATED', null, 7), "              // no date at all
        "('ORDER_NUM', '2001-01-01', 10), ('ORDER_NUM', '2001-12-31', 120)"));

    // From here on the table is expected in its rebuilt form, with the system, caption, prefix and
    // period columns that counter() reads. Calling counter() before the step would fail on the
    // missing caption column.
    RunStep(&UpdateVersion18);

    const struct
    {
        const char* id;
        const char* expected; // value|date|system|caption|prefix|period
    } cases[] = {
        {"DOC_ID", "75|2001-05-01|Y|0"},                              // the newest date wins over a higher older value
        {"FILES", "9|2001-06-01|Y|0"},                                // a tie on the date keeps the higher value, once
        {"UNDATED", "7|Y|0"},                                         // undated rows are not lost
        {"ORDER_NUM", "120|2001-12-31|N|Нумератор поручений||3"},     // an existing counter keeps its value
        {"TRZT_NUM", "0|2002-01-01|N|Нумератор транзитных документов||3"},
        {"PATT_NUM", "0|2002-01-01|Y|Нумератор шаблонов|Шб_-|3"},   // new, and marked system
    };
    for (const auto& c : cases)
        EXPECT_EQ(counter(QString::fromLatin1(c.id)), QString::fromUtf8(c.expected)) << c.id;
    // Nine rows go in for four counters. One row remains for each, and TRZT_NUM and PATT_NUM are
    // added, which makes six.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from s_counters")).toInt(), 6);
    // The query lists the columns of the primary key. A result of counter_id alone shows that the
    // date is not part of the key, so a second row for the same counter is refused from now on.
    EXPECT_EQ(Column(QStringLiteral("select a.attname from pg_index i join pg_attribute a on a.attrelid = i.indrelid and "
                                    "a.attnum = any(i.indkey) where i.indrelid = 's_counters'::regclass and i.indisprimary")),
              QStringLiteral("counter_id"));
    // The workstation locates a counter whatever the letter case of its name.
    EXPECT_EQ(Scalar(QStringLiteral("select counter_value from s_counters where counter_id = 'files'")).toInt(), 9);
}

// A repeated run has to recognise a table that is already rebuilt. If it rebuilt from the key,
// date and value alone, the captions, prefixes and periods set below would fall back to the
// defaults.
TEST_F(UpdateVersion18Test, ASecondRunKeepsWhatTheCountersAndFiltersHaveBecome)
{
    // The first run has to come before the edits, since they write to columns that the rebuild
    // creates.
    RunStep(&UpdateVersion18);
    // What users and later steps give the counters after the rebuild.
    Exec(QStringLiteral("insert into s_counters (counter_id, counter_value, system, caption, suffix, prefix, period) "
                        "values ('REPOZIT_NUM', 14, 'N', 'Нумератор', '/Р', 'Р-', '2')"));
    Exec(QStringLiteral("update s_counters set counter_value = 33, period = '1', caption = 'Поручения' where "
                        "counter_id = 'ORDER_NUM'"));
    // Taken after the edits, so the comparison covers the user's values and not just the rows the
    // step itself wrote.
    const QString once = dump();

    RunStep(&UpdateVersion18);

    EXPECT_EQ(dump(), once);
    // This counter was inserted without a date, so its text goes straight from the value 14 to N.
    // The suffix is not among the fields counter() selects; it is covered by the dump.
    EXPECT_EQ(counter(QStringLiteral("REPOZIT_NUM")), QStringLiteral("14|N|Нумератор|Р-|2"));
    EXPECT_EQ(counter(QStringLiteral("ORDER_NUM")), QStringLiteral("33|2002-01-01|N|Поручения||1"));
    EXPECT_EQ(storedVersion(), QStringLiteral("18"));
}

// The four columns are tested one at a time as already present, because a step that looked for one
// of them and then added or skipped the whole group would fail or leave gaps in the other cases.
TEST_F(UpdateVersion18Test, EachSecuritiesColumnIsAddedWhicheverExistsAlready)
{
    const struct
    {
        // The first case has null here and in definition, and stands for a table that has none of
        // the four columns.
        const char* present; // added before the step, null: none
        const char* definition;
    } cases[] = {
        {nullptr, nullptr},
        {"rts_code", "varchar(35)"},
        {"face_value", "double precision"},
        {"issue_type", "varchar(1)"},
        {"face_currency", "varchar(3)"},
    };
    const char* const columns[] = {"rts_code", "face_value", "issue_type", "face_currency"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.present ? c.present : "none");
        // Every round starts by dropping the four columns, since the round before left them in
        // place. Without this, later rounds would find nothing to add and would prove nothing.
        Exec(QStringLiteral("alter table securities drop column if exists rts_code, drop column if exists face_value, "
                            "drop column if exists issue_type, drop column if exists face_currency"));
        if (c.present)
            Exec(QStringLiteral("alter table securities add column %1 %2").arg(QLatin1String(c.present), QLatin1String(c.definition)));

        RunStep(&UpdateVersion18);

        // The column that was there beforehand is checked too, so the step may not drop it while
        // adding the others.
        for (const char* column : columns)
            EXPECT_TRUE(hasColumn(QStringLiteral("securities"), QString::fromLatin1(column))) << column;
    }
    // Sorting by column name gives face_currency, face_value, issue_type, rts_code, and the
    // expected types follow that order. A double has no character length, so coalesce turns its
    // null suffix into an empty string; otherwise the whole text would be null.
    EXPECT_EQ(Column(QStringLiteral("select data_type || coalesce('(' || character_maximum_length || ')', '') from "
                                    "information_schema.columns where table_schema = current_schema() and table_name = "
                                    "'securities' and column_name in ('rts_code', 'face_value', 'issue_type', "
                                    "'face_currency') order by column_name")),
              QStringLiteral("character varying(3),double precision,character varying(1),character varying(35)"));
}

// Three things happen to the filters: duplicates are merged, OnlyMy is added to a set of
// categories, and the filters of category 55 are passed on to 56, 57 and 58.
TEST_F(UpdateVersion18Test, FiltersGetTheirKeyAndTheCategoryFiltersOfTheirLists)
{
    // The old table had no key: a filter may stand twice, and 55 may have more than OnlyMy.
    Exec(QStringLiteral("delete from doc_filters"));
    // The rows cover a pair that stands twice, once with a field and once without, a filter with
    // no category, which a primary key column cannot hold, and a category 57 that already has a
    // filter of its own.
    Exec(QStringLiteral("insert into doc_filters (doc_category, filter_mnemonic, filter_field) values "
                        "(50, 'Date', null), (50, 'Date', 'doc_date'), (55, 'Status', null), (55, 'dread', null), "
                        "(null, 'Date', null), (57, 'Date', null)"));

    RunStep(&UpdateVersion18);

    // Category 57 shows the copying as a union: its own Date stays and OnlyMy, Status and dread
    // join it. Category 2 is the control, where no filter may appear.
    const struct
    {
        int category;
        const char* mnemonics;
    } cases[] = {
        {1, "OnlyMy"},           {24, "OnlyMy"},
        {25, "OnlyMy"},          {26, "OnlyMy"},
        {33, "OnlyMy"},          {50, "Date,OnlyMy"},
        {51, "OnlyMy"},          {54, "OnlyMy"},
        {55, "OnlyMy,Status,dread"},
        {56, "OnlyMy,Status,dread"}, // every filter of 55, not only OnlyMy
        {57, "Date,OnlyMy,Status,dread"},
        {58, "OnlyMy,Status,dread"},
        {2, ""},
    };
    // The "C" collation sorts by byte value, so capitals come before small letters and dread
    // stands last. With the database's own collation the order could depend on the server's
    // locale.
    for (const auto& c : cases)
        EXPECT_EQ(Column(QStringLiteral("select filter_mnemonic from doc_filters where doc_category = %1 order by "
                                        "filter_mnemonic collate \"C\"")
                             .arg(c.category)),
                  QString::fromLatin1(c.mnemonics))
            << c.category;
    // Of the two Date rows of category 50, the one that names a field has to survive. A kept null
    // would read as a dash.
    EXPECT_EQ(Scalar(QStringLiteral("select coalesce(filter_field, '-') from doc_filters where doc_category = 50 and "
                                    "filter_mnemonic = 'Date'"))
                  .toString(),
              QStringLiteral("doc_date"));
    EXPECT_EQ(Column(QStringLiteral("select a.attname from pg_index i join pg_attribute a on a.attrelid = i.indrelid and "
                                    "a.attnum = any(i.indkey) where i.indrelid = 'doc_filters'::regclass and "
                                    "i.indisprimary order by a.attnum")),
              QStringLiteral("doc_category,filter_mnemonic"));
}

// Checks the fixed content of the version by one query and one expected text per row of a table.
TEST_F(UpdateVersion18Test, WritesTheRowsOfTheVersion)
{
    // The names are set to x so that the expected names can only come from the step. Rows that
    // exist already are left as they are, and the step has to give them their new names as well.
    Exec(QStringLiteral("insert into order_codes (order_type_id, order_name) values ('36', 'x'), ('38', 'x'), ('38/1', 'x'), "
                        "('35', 'x') on conflict do nothing"));
    Exec(QStringLiteral("insert into doc_categories (doc_category_id, caption, sql_str) values (26, 'Шаблоны', 'x'), "
                        "(33, 'Удаленные', 'x') on conflict do nothing"));

    RunStep(&UpdateVersion18);

    EXPECT_EQ(storedVersion(), QStringLiteral("18"));
    // Lists are folded into one string with string_agg, so a surplus row fails as surely as a
    // missing one. Where a null has to be seen, the query gives it a visible form: the length of a
    // null file_text becomes -1. The constraint query does not filter by type, so ctr_od_d and
    // ctr_od_tr must be the complete set on out_docs.
    const struct
    {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"select order_name from order_codes where order_type_id = '36'", "Снятие ценных бумаг с хранения и/или учета"},
        {"select order_name from order_codes where order_type_id = '38'",
         "Снятие ценных бумаг с хранения и/или учета в расчетный депозитарий"},
        {"select order_name from order_codes where order_type_id = '38/1'",
         "Снятие ц/б с хранения и/или учета в расчет. депоз. Встречное поручение"},
        {"select order_name from order_codes where order_type_id = '35'", "Прием ценных бумаг на хранение и/или учет"},
        {"select string_agg(issue_type || '=' || trim(issue_name), ',' order by issue_type) from security_type",
         "A=Акция,B=Другое,O=Облигация"},
        {"select string_agg(price_type || '=' || name, ',' order by price_type) from o_price_type",
         "ACTU=в абсолютной величине валюты сделки,DISK=через сумму дисконта,PRCT=в процентах к номиналу,"
         "PREM=через величину премии (количеством процентных пунктов сверх номинала,YIEL=через величину доходности"},
        {"select string_agg(concat_ws('|', agrement_code, order_type_id, relation_type), ',' order by order_type_id) from "
         "trzt_agr_order_rel where agrement_code = '1133'",
         "1133|2SELL_CU|CUR,1133|2SELL_RU|RUB"},
        {"select concat_ws('|', name, status, coalesce(length(file_text), -1)) from tranzit_agrement_text where agrement_code = '1133'",
         "Генеральное соглашение по заключению сделок купли-продажи ценных бумаг.|A|-1"},
        {"select count(*) from terminal_reports where order_type_id is null and report_form = 'IS406'", "1"},
        // The pledge-section transfers' print data, from the catalog, where no row was before.
        {"select count(*) from sqls where sql_id = 'report174' and sql_str like '%from orders o%join order174 b%'", "1"},
        {"select sql_str from doc_categories where doc_category_id = 26",
         "select od.order_type_id, o.description, d.doc_id, d.doc_status from documents d, orders o, order_descriptors od "
         "where d.DOC_TYPE='PATTERN' and d.DOC_ID=o.DOC_ID and o.ORDER_DESC_ID=od.ORDER_DESC_ID and d.KEEP_STATUS = 'WORK'"},
        {"select sql_str from doc_categories where doc_category_id = 33",
         "select od.order_type_id, o.description, d.doc_id, d.doc_status from documents d, orders o, order_descriptors od "
         "where d.DOC_TYPE='PATTERN' and d.DOC_ID=o.DOC_ID and o.ORDER_DESC_ID=od.ORDER_DESC_ID and d.KEEP_STATUS = 'DEL'"},
        {"select string_agg(indexname, ',' order by indexname) from pg_indexes where schemaname = current_schema() and "
         "tablename in ('s_change_log', 'transforms', 'out_docs') and indexname like 'xak%'",
         "xak_doc_id,xak_doc_type,xak_out_docs_doc_id,xak_transform_id,xak_user_id"},
        {"select string_agg(conname, ',' order by conname) from pg_constraint where conrelid = 'out_docs'::regclass",
         "ctr_od_d,ctr_od_tr"},
        {"select string_agg(column_name || ':' || data_type, ',' order by column_name) from information_schema.columns "
         "where table_schema = current_schema() and ((table_name = 'files' and column_name = 'hash') or "
         "(table_name = 'tranzit_doc_agr_sell' and column_name in ('price_type', 'qty_type')))",
         "hash:character varying,price_type:character varying,qty_type:character varying"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Scalar(QString::fromUtf8(c.sql)).toString(), QString::fromUtf8(c.expected)) << c.sql;

    // The import right, and the agreement text that this build does not carry yet is announced, not stored.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from s_permissions where permission_id = 'IMPORT'")).toInt(), 1);
    // This belongs with the -1 expected above: the agreement row is stored with a null text, and
    // the protocol has to name the resource that was not found.
    EXPECT_TRUE(protocol.join(QLatin1Char('\n')).contains(QStringLiteral("agreements/GENAGR2")));
}

// The failure is placed late on purpose: by then the counters are merged and new tables exist, so
// the test shows that finished work is undone, including changes to table structure, which
// PostgreSQL rolls back with the transaction.
TEST_F(UpdateVersion18Test, AFailureRollsBackThisStepOnly)
{
    Exec(QStringLiteral("delete from s_counters"));
    // Two rows for one counter, which the rebuild would merge into the single value 2. Finding
    // both afterwards is what proves that the old content came back.
    Exec(QStringLiteral("insert into s_counters (counter_id, counter_date, counter_value) values ('A', '2001-01-01', 1), "
                        "('A', '2001-02-01', 2)"));
    // The change log's indexes cannot be made: the step fails after the rebuilds.
    Exec(QStringLiteral("alter table s_change_log rename to s_change_log_gone"));

    EXPECT_THROW(RunStep(&UpdateVersion18), Exception);

    EXPECT_EQ(storedVersion(), QStringLiteral("17"));
    // The caption column comes with the rebuild, so its absence shows that the old table structure
    // is back, not just the old rows.
    EXPECT_FALSE(hasColumn(QStringLiteral("s_counters"), QStringLiteral("caption")));
    EXPECT_EQ(Column(QStringLiteral("select counter_value from s_counters order by 1")), QStringLiteral("1,2"));
    // Tables created by the step must be gone too; one left behind could get in the way of the
    // next attempt.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from pg_tables where tablename in ('security_type', 'transforms')")).toInt(), 0);
}

} // namespace
