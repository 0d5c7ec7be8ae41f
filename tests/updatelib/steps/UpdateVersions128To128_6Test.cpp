// Versions 128 to 128.6: the ISO 20022 meeting documents; here the bringing
// of older table shapes to their present form without cutting values.
#include "ChainStepTest.h"

#include "updatelib/ColumnCatalogCache.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/ColumnNarrowing.h"

// Shortening a text column must not cost a stored value, and these tests hold the code to that at
// two levels. The helper SetTextColumnLengthKeepingValues is first driven alone on a scratch
// table, then step 128.5 runs over real tables left in an older shape. In both, the values are
// read before and after, the length comes back from information_schema, and the refusal is looked
// up among the protocol's warnings. The last test repeats the step and compares table dumps.
extern "C" void UpdateVersion128_5();

namespace {

class ColumnNarrowingTest : public ChainStepTest<107>
{
};

TEST_F(ColumnNarrowingTest, NarrowsOnlyWhenEveryValueFits)
{
    struct Case {
        const char* name;
        const char* type;
        const char* values;
        int length;
        bool done;
        const char* typeAfter;
        const char* warned; // the rows named in the warning, or empty
    };
    // The limit is inclusive: 18 characters fit into 18, as does a null. With 19 characters in row
    // 1 the call returns false, the column stays at 25 and the warning names id = 1, although row
    // 2 would fit. An equal length counts as done and brings no warning.
    const Case cases[] = {
        {"longer column, values fit", "varchar(25)", "(1, '123456789012345678'), (2, null)", 18, true, "18", ""},
        {"longer column, one value too long", "varchar(25)", "(1, '1234567890123456789'), (2, 'short')", 18, false,
         "25", "id = 1"},
        {"shorter column widened", "varchar(12)", "(1, '123456789012')", 20, true, "20", ""},
        {"same length", "varchar(18)", "(1, 'x')", 18, true, "18", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the warning of the second case would still be there for the third, which
        // expects none.
        protocol.clear();
        Exec(QStringLiteral("drop table if exists narrow_me; create table narrow_me (id integer, v %1); "
                            "insert into narrow_me values %2")
                 .arg(QLatin1String(c.type), QLatin1String(c.values)));
        // The table was made anew behind the run: what the probes kept of it is gone.
        ForgetAllColumns();
        // The coalesce makes a null visible, so a null turned into an empty text would show as a
        // difference.
        const QString before = Column(QStringLiteral("select coalesce(v, '<null>') from narrow_me order by id"));
        // The last argument is the key column by which the warning names the row that is too long,
        // as in "id = 1".
        EXPECT_EQ(SetTextColumnLengthKeepingValues(QStringLiteral("narrow_me"), QStringLiteral("v"), c.length,
                                                   QStringLiteral("id")),
                  c.done);
        EXPECT_EQ(text(QStringLiteral("select character_maximum_length from information_schema.columns where "
                                      "table_name = 'narrow_me' and column_name = 'v'")),
                  QLatin1String(c.typeAfter));
        EXPECT_EQ(Column(QStringLiteral("select coalesce(v, '<null>') from narrow_me order by id")), before);
        const QString warning = protocol.filter(QStringLiteral("[предупреждение]")).join(QLatin1Char('\n'));
        // An empty string begins with its terminator, so such a case takes the other branch and
        // demands that there be no warning.
        if (*c.warned)
            EXPECT_TRUE(warning.contains(QLatin1String(c.warned))) << warning.toStdString();
        else
            EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();
    }
}

using UpdateVersion128_5Test = ChainStepTest<128>;

TEST_F(UpdateVersion128_5Test, NeverCutsTheRelatedIdCountOrVotingOption)
{
    // The related id as an earlier build left it.
    SetNVarCharColumnLength(QStringLiteral("orders"), QStringLiteral("contr_d_id"), 25, true);
    // Document 1 exceeds the lengths the step sets: 22 characters against 18 in contr_d_id, 24
    // against 20 in security_count and 24 against 18 in vote_option. Document 2 fits throughout,
    // so the warnings have one row per table to name.
    Exec(QStringLiteral(
        "insert into documents (doc_id, doc_type) values (1, 'ORDER'), (2, 'ORDER');"
        "insert into orders (doc_id, contr_d_id) values (1, '1234567890123456789012'), (2, 'short');"
        "drop table if exists iso_instructions; create table iso_instructions (instructions_id integer not null primary key, doc_id integer not null, "
        "security_count varchar(35), vote_option varchar(40));"
        "insert into iso_instructions values (7, 1, '123456789012345678901234', 'AN OPTION LONGER THAN 18'), "
        "(8, 2, '10', 'FOR')"));
    // The left join keeps an order whose instruction is gone; its line would then be shorter and
    // differ from the one read before.
    const QString valuesSql = QStringLiteral(
        "select concat_ws('|', o.doc_id, o.contr_d_id, i.security_count, i.vote_option) from orders o left join "
        "iso_instructions i on i.doc_id = o.doc_id order by o.doc_id");
    const QString before = Column(valuesSql);
    RunStep(&UpdateVersion128_5);
    EXPECT_EQ(storedVersion(), QStringLiteral("128.5"));
    EXPECT_EQ(Column(valuesSql), before);
    struct Case {
        const char* table;
        const char* column;
        const char* length;
        const char* rows;
    };
    // The lengths are those the columns had before the step, since one long value is enough to
    // hold a column back.
    const Case cases[] = {
        {"orders", "contr_d_id", "25", "doc_id = 1"},
        {"iso_instructions", "security_count", "35", "instructions_id = 7"},
        {"iso_instructions", "vote_option", "40", "instructions_id = 7"},
    };
    const QString warnings = protocol.filter(QStringLiteral("[предупреждение]")).join(QLatin1Char('\n'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(text(QStringLiteral("select character_maximum_length from information_schema.columns where "
                                      "table_name = '%1' and column_name = '%2'")
                           .arg(QLatin1String(c.table), QLatin1String(c.column))),
                  QLatin1String(c.length));
        // Two columns share the row "instructions_id = 7", so the table and column name must be
        // found as well as the row.
        EXPECT_TRUE(warnings.contains(QStringLiteral("%1.%2").arg(QLatin1String(c.table), QLatin1String(c.column))) &&
                    warnings.contains(QLatin1String(c.rows)))
            << warnings.toStdString();
    }

    // Once the values fit, a second run gives the columns their set length.
    Exec(QStringLiteral("update orders set contr_d_id = 'fits' where doc_id = 1;"
                        "update iso_instructions set security_count = '5', vote_option = 'AGAINST' where instructions_id = 7"));
    // The step runs again on a database already at 128.5; a column refused once is therefore taken
    // up again as soon as its values allow it.
    RunStep(&UpdateVersion128_5);
    EXPECT_EQ(Column(QStringLiteral("select column_name || '=' || character_maximum_length from information_schema.columns "
                                    "where (table_name = 'orders' and column_name = 'contr_d_id') or (table_name = "
                                    "'iso_instructions' and column_name in ('security_count', 'vote_option')) order by 1")),
              QStringLiteral("contr_d_id=18,security_count=20,vote_option=18"));
}

TEST_F(UpdateVersion128_5Test, AddsTheConfirmedForProcessingStatusOnce)
{
    RunStep(&UpdateVersion128_5);
    EXPECT_EQ(text(QStringLiteral("select description from doc_status where doc_status = 'ACCTOPROC'")),
              QStringLiteral("Подтверждена для обработки"));
    EXPECT_EQ(count(QStringLiteral("doc_type2status where doc_type = 'ORDER' and doc_status = 'ACCTOPROC'")), 1);
    // The name of CA042 has a comma of its own, so the expected text holds three names, not four.
    EXPECT_EQ(Column(QStringLiteral("select order_name from order_codes where order_type_id in ('CA041', 'CA042', "
                                    "'CA043') order by order_type_id")),
              QStringLiteral("Документ о голосовании,Список раскрывшихся, но не голосовавших владельцев,"
                             "Список нераскрывшихся номинальных держателей"));
    // Taken after the first run, so a row the second run adds or alters in these tables breaks the
    // comparison below.
    const QString first = dump({"doc_status", "doc_type2status", "order_codes", "iso_related_instructions",
                                "iso_bulletin_question_securities"});
    RunStep(&UpdateVersion128_5);
    EXPECT_EQ(dump({"doc_status", "doc_type2status", "order_codes", "iso_related_instructions",
                    "iso_bulletin_question_securities"}),
              first);
}

} // namespace
