// The client-side row filter of the core dataset.

#include "MemDataSet.h"

#include "core/text/Bcd.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

// Rows of (k, v, n): a text key, a text value and a number.
MemDataSet Rows()
{
    // The rows cover the awkward values: a repeated key, a null key, a key with a quote in it and
    // a null number. Column v numbers them 1 to 5, so the tests can state an expected result as a
    // list such as "1,3".
    std::vector<TFieldDef> defs(3);
    defs[0].name = QStringLiteral("k");
    defs[0].type = ftString;
    defs[0].size = 10;
    defs[1].name = QStringLiteral("v");
    defs[1].type = ftString;
    defs[1].size = 10;
    defs[2].name = QStringLiteral("n");
    defs[2].type = ftInteger;
    return MemDataSet(defs, {{QStringLiteral("a"), QStringLiteral("1"), 10},
                             {QStringLiteral("b"), QStringLiteral("2"), 20},
                             {QStringLiteral("a"), QStringLiteral("3"), 30},
                             {QVariant(), QStringLiteral("4"), 40},
                             {QStringLiteral("O'K"), QStringLiteral("5"), QVariant()}});
}

// Walks the dataset with its own cursor, so it lists just the rows the filter lets through, in
// their order, and leaves the cursor at the end.
QString Shown(TDataSet& ds)
{
    QStringList values;
    for (ds.First(); !ds.Eof(); ds.Next())
        values << ds.FieldByName(QStringLiteral("v")).AsString();
    return values.join(QLatin1Char(','));
}

TEST(DataSetFilter, ShowsOnlyTheRowsThatMeetEveryCondition)
{
    const struct
    {
        // Text compares without regard to case, so 'A' finds "a". "= NULL" and "<> NULL" test for
        // a missing value, but "n <> 10" drops row 5, whose n is null. A doubled quote stands for
        // one quote, and "and" inside quotes is plain text.
        const char* filter;
        const char* shown;
    } cases[] = {
        {"[k] = 'a' ", "1,3"},
        {"k = 'A'", "1,3"},
        {"k = NULL", "4"},
        {"[k] = null", "4"},
        {"k <> NULL", "1,2,3,5"},
        {"k = 'O''K'", "5"},
        {"n >= 20 and k = 'a'", "3"},
        {"[n] = 20", "2"},
        {"n <> 10", "2,3,4"},
        {"k = 'x and y'", ""},
        {"", "1,2,3,4,5"},
    };
    for (const auto& c : cases) {
        MemDataSet ds = Rows();
        ds.SetFilter(QString::fromUtf8(c.filter));
        ds.SetFiltered(true);
        EXPECT_EQ(Shown(ds), QString::fromUtf8(c.shown)) << c.filter;
        // The expected count is the number of commas plus one, so "1,2,3,5" means 4; an empty list
        // has no comma either and needs its own case.
        EXPECT_EQ(ds.RecordCount(), QString::fromUtf8(c.shown).isEmpty() ? 0 : QString::fromUtf8(c.shown).count(u',') + 1)
            << c.filter;
    }
}

TEST(DataSetFilter, ATextItCannotReadOrAFieldItLacksIsRefused)
{
    for (const char* filter : {"k = ", "k == 'a'", "k > NULL", "k = 'a' or", "[k = 'a'", "(k = 'a'", "k = 'a')",
                               "k = 'a' and or v = '1'", "\"k = 'a'", "k = abc", "k = 'a' v = '1'", "()",
                               "n in ()", "n in (10,)", "n in (10", "n in 10", "n in (NULL)"}) {
        MemDataSet ds = Rows();
        // The text is refused when it is set, before filtering is switched on. Among the refused
        // are an order comparison with NULL, a text value without quotes, an empty list and a NULL
        // in a list.
        EXPECT_THROW(ds.SetFilter(QString::fromUtf8(filter)), EDatabaseError) << filter;
        // A refused text is not kept: Filter() stays empty.
        EXPECT_EQ(ds.Filter(), QString()) << filter;
    }
    MemDataSet ds = Rows();
    EXPECT_THROW(ds.SetFilter(QStringLiteral("nope = 1")), EDatabaseError);
}

TEST(DataSetFilter, LiftingTheFilterShowsEveryRowInItsPlaceWithWhatWasWritten)
{
    MemDataSet ds = Rows();
    ds.SetFilter(QStringLiteral("k = 'a'"));
    ds.SetFiltered(true);
    ds.First();
    // Taken on row 1, which is deleted below, to check that the bookmark of a deleted row stops
    // being valid.
    const TBookmark first = ds.GetBookmark();
    ds.Next();
    // Next() has gone from row 1 straight to row 3, since row 2 is hidden, so it is row 3 that is
    // edited.
    ds.Edit();
    ds.FieldByName(QStringLiteral("v")).SetAsString(QStringLiteral("3x"));
    ds.Post();
    ds.First();
    ds.Delete();
    ds.Append();
    ds.FieldByName(QStringLiteral("k")).SetAsString(QStringLiteral("a"));
    ds.FieldByName(QStringLiteral("v")).SetAsString(QStringLiteral("6"));
    ds.Post();
    EXPECT_EQ(Shown(ds), QStringLiteral("3x,6"));
    EXPECT_FALSE(ds.BookmarkValid(first));
    ds.SetFiltered(false);
    // Row 6 was appended while only the "a" rows were visible, so it stands right behind 3x, the
    // last visible row, and not at the end of the whole set.
    EXPECT_EQ(Shown(ds), QStringLiteral("2,3x,6,4,5"));
    // Filtered again, the rows are read afresh; a closed dataset keeps the text for its next opening.
    ds.SetFiltered(true);
    EXPECT_EQ(Shown(ds), QStringLiteral("3x,6"));
    // Reopening starts from the first rows again, so the edit, the deletion and the new row are
    // gone, while the filter still applies.
    ds.Close();
    ds.Open();
    EXPECT_EQ(Shown(ds), QStringLiteral("1,3"));
}

TEST(DataSetFilter, NumbersCompareByValueAndNullMeetsNoComparison)
{
    MemDataSet ds = Rows();
    ds.SetFilter(QStringLiteral("n < 25"));
    ds.SetFiltered(true);
    EXPECT_EQ(Shown(ds), QStringLiteral("1,2"));
    // A new text takes effect at once while filtering is on. Row 4 has a null k and does not meet
    // even "<>".
    ds.SetFilter(QStringLiteral("k <> 'a'"));
    EXPECT_EQ(Shown(ds), QStringLiteral("2,5"));
}

TEST(DataSetFilter, OrJoinsAndsAndParenthesesGroup)
{
    const struct
    {
        // In "v = '1' or k = 'a' and n > 20" row 1 passes through the left side alone. With
        // parentheses it must also meet n > 20, and its 10 does not, so only row 3 is left. An
        // asterisk stands for any run of characters, but not for null: k = '*' shows all rows
        // except 4, and k <> '*' shows none.
        const char* filter;
        const char* shown;
    } cases[] = {
        {"k = 'a' or v = '2'", "1,2,3"},
        {"k = 'b' OR k = 'O''K'", "2,5"},
        // "and" binds tighter than "or".
        {"v = '1' or k = 'a' and n > 20", "1,3"},
        {"(v = '1' or k = 'a') and n > 20", "3"},
        {"((k = 'a') and (n <> 30)) or ((n = NULL))", "1,5"},
        {"(k ='a*')", "1,3"},
        {"k = '*K'", "5"},
        {"k = 'o*k'", "5"},
        {"k <> '*' ", ""},
        {"k = '*'", "1,2,3,5"},
        {"k <> 'a*'", "2,5"},
        {"k = 'or' or k = 'and'", ""},
        // A list of values: any of them.
        {"n in (10, 30) ", "1,3"},
        {"N IN (-99)", ""},
        {"n in (40) and v = '4'", "4"},
        {"k in ('b', 'O''K') or n in (10)", "1,2,5"},
    };
    for (const auto& c : cases) {
        MemDataSet ds = Rows();
        ds.SetFilter(QString::fromUtf8(c.filter));
        ds.SetFiltered(true);
        EXPECT_EQ(Shown(ds), QString::fromUtf8(c.shown)) << c.filter;
    }
}

TEST(DataSetFilter, NamesWithBlanksAndDatesAreRead)
{
    std::vector<TFieldDef> defs(2);
    defs[0].name = QStringLiteral("Дата договора");
    defs[0].type = ftDate;
    defs[1].name = QStringLiteral("v");
    defs[1].type = ftString;
    defs[1].size = 5;
    MemDataSet ds(defs, {{QDate(2024, 1, 5), QStringLiteral("1")},
                         {QDate(2024, 2, 1), QStringLiteral("2")},
                         {QDate(2023, 12, 31), QStringLiteral("3")}});
    const struct
    {
        // The "<" case proves that dates are compared as dates: as text, "31.12.2023" would come
        // after "1.1.2024" and row 3 would be missing. A mask such as '*.2024' is matched against
        // the date written as day.month.year.
        const char* filter;
        const char* shown;
    } cases[] = {
        {"(\"Дата договора\" ='05.01.2024')", "1"},
        {"[Дата договора] >'01.01.2024'", "1,2"},
        {"\"Дата договора\" <'1.1.2024' or v = '2'", "2,3"},
        {"\"Дата договора\" ='*.2024'", "1,2"},
    };
    for (const auto& c : cases) {
        ds.SetFilter(QString::fromUtf8(c.filter));
        ds.SetFiltered(true);
        EXPECT_EQ(Shown(ds), QString::fromUtf8(c.shown)) << c.filter;
        // Filtering is switched off after each case because one dataset serves them all.
        ds.SetFiltered(false);
    }
}

TEST(DataSetFilter, TheRecordHandlerRestrictsTogetherWithTheText)
{
    MemDataSet ds = Rows();
    // Fields are made anew at each opening: the handler keeps the position, not the field.
    const int n = ds.FieldByName(QStringLiteral("n")).Index();
    ds.OnFilterRecord = [n](const TDataSet&, const QVector<QVariant>& values) {
        // The handler gets the row's values directly, so the cursor need not stand on that row. A
        // null n converts to 0 and fails the test, which is why row 5 is left out.
        return values.value(n).toInt() >= 20;
    };
    ds.SetFiltered(true);
    EXPECT_EQ(Shown(ds), QStringLiteral("2,3,4"));
    ds.SetFilter(QStringLiteral("k = 'a' or k = 'b'"));
    // A row has to pass both: the text admits rows 1, 2 and 3, the handler 2, 3 and 4, so 2 and 3
    // remain.
    EXPECT_EQ(Shown(ds), QStringLiteral("2,3"));
    // Switching filtering off suspends the handler together with the text.
    ds.SetFiltered(false);
    EXPECT_EQ(Shown(ds), QStringLiteral("1,2,3,4,5"));
    // Opening applies the handler as well.
    ds.SetFilter(QString());
    ds.SetFiltered(true);
    ds.Close();
    ds.Open();
    EXPECT_EQ(Shown(ds), QStringLiteral("2,3,4"));
}

} // namespace
