// The per-field conditions of a grid turned into the dataset's filter, and
// the filter handed to the dataset.

#include "core/MsgDialogs.h"
#include "editing/controls/FltEdit.h"
#include "editing/controls/GridFilter.h"
#include "editing/controls/UserExpressions.h"

#include "GridTestSupport.h"

#include <gtest/gtest.h>

namespace {

// NAME and "ДАТА ДОГ" hold texts and dates, SUM a number.
std::unique_ptr<TKVBClientDataSet> Sample_UserExpressionsTest()
{
    // The rows are chosen for the hard cases: a name that begins another name, a quote, a value
    // starting with AND, and a row without a date.
    return MakeRows({Def("ID", ftInteger), Def("NAME", ftString, 30), Def("SUM", ftInteger),
                     Def("ДАТА ДОГ", ftDate), Def("CODE", ftString, 5)},
                    {{1, QStringLiteral("Иван"), 100, QDate(2024, 1, 5), QStringLiteral("01")},
                     {2, QStringLiteral("Иванов"), 250, QDate(2024, 2, 1), QStringLiteral("02")},
                     {3, QStringLiteral("Петр"), 50, QDate(2023, 12, 31), QStringLiteral("01")},
                     {4, QStringLiteral("O'Brien"), 300, QVariant(), QStringLiteral("03")},
                     {5, QStringLiteral("AND Co"), 100, QDate(2024, 3, 1), QStringLiteral("01")}});
}

TEST(ParseUserExpressions, OneFieldsConditionsAreWrittenAsComparisons)
{
    const auto ds = Sample_UserExpressionsTest();
    // The first "=" ends the field name, so "CODE==01" still has an operator. Only the separate
    // lower-case words "and" and "or" join conditions: "x Or y" and "android" stay single values.
    // ".." becomes "*", a quote is doubled, runs of blanks shrink to one, numbers are left
    // unquoted, and a field name with a blank is put in double quotes.
    const struct
    {
        const char* line;
        const char* filter;
    } cases[] = {
        {"NAME=Иван.. or Петр", "(NAME ='Иван*') or (NAME ='Петр')"},
        {"NAME=..abc", "(NAME ='*abc')"},
        {"NAME=O'Brien", "(NAME ='O''Brien')"},
        {"NAME=a and b or c", "(NAME ='a') and (NAME ='b') or (NAME ='c')"},
        {"NAME=AND Co", "(NAME ='AND Co')"},
        {"NAME=x Or y", "(NAME ='x Or y')"},
        {"NAME=  a    b  ", "(NAME ='a b')"},
        {"NAME=android", "(NAME ='android')"},
        {"SUM=>100", "(SUM >100)"},
        {"CODE=!01", "(CODE <>'01')"},
        {"CODE==01", "(CODE ='01')"},
        {"ДАТА ДОГ=<01.02.2024", "(\"ДАТА ДОГ\" <'01.02.2024')"},
        {"SUM=", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseUserExpressions({QString::fromUtf8(c.line)}, ds.get()), QString::fromUtf8(c.filter)) << c.line;
}

TEST(ParseUserExpressions, EachFieldIsBracketedWhenMoreThanOneIsFiltered)
{
    const auto ds = Sample_UserExpressionsTest();
    // A line without a condition adds nothing. The two others each get a second pair of brackets,
    // which a single filtered field does not.
    EXPECT_EQ(ParseUserExpressions({QStringLiteral("ID="), QStringLiteral("SUM=>100"), QStringLiteral("CODE=!01")},
                                   ds.get()),
              QStringLiteral("((SUM >100)) and ((CODE <>'01'))"));
    // Without the brackets the "or" would take the second field's part with it.
    const QString filter =
        ParseUserExpressions({QStringLiteral("NAME=Иван.. or Петр"), QStringLiteral("CODE=02")}, ds.get());
    EXPECT_EQ(filter, QStringLiteral("((NAME ='Иван*') or (NAME ='Петр')) and ((CODE ='02'))"));
    ds->SetFilter(filter);
    ds->SetFiltered(true);
    // Names starting with "Иван" or equal to "Петр" are rows 1, 2 and 3, and code 02 leaves row 2.
    // Since "and" binds tighter than "or", row 1 would also be kept without the outer brackets.
    EXPECT_EQ(ShownValues(*ds, QStringLiteral("ID")), QStringLiteral("2"));
}

// The dataset filter built from a condition keeps the rows the filter box keeps for the same wish.
TEST(ParseUserExpressions, TheDatasetFilterKeepsWhatTheFilterBoxKeeps)
{
    const struct
    {
        const char* line;
        // The same wish in the box's own notation: "|" stands between alternatives, and "!=" in
        // front rejects them all, which matches two negated conditions joined by "and".
        const char* box;
        const char* field;
    } cases[] = {
        {"NAME=..ван..", "ван", "NAME"},
        {"NAME=..ван.. or ..етр..", "ван|етр", "NAME"},
        {"NAME=!..ван.. and !..етр..", "!=ван|етр", "NAME"},
        {"CODE=..1..", "1", "CODE"},
        {"NAME=..'..", "'", "NAME"},
    };
    for (const auto& c : cases) {
        const auto byFilter = Sample_UserExpressionsTest();
        byFilter->SetFilter(ParseUserExpressions({QString::fromUtf8(c.line)}, byFilter.get()));
        byFilter->SetFiltered(true);
        // A second data set, so that the two filters cannot act on each other's rows.
        const auto byBox = Sample_UserExpressionsTest();
        TFltEdit box;
        box.SetFltDataSet(byBox.get());
        box.SetFltFieldName(QString::fromUtf8(c.field));
        box.setText(QString::fromUtf8(c.box));
        EXPECT_EQ(ShownValues(*byFilter, QStringLiteral("ID")), ShownValues(*byBox, QStringLiteral("ID"))) << c.line;
        // Guards against an empty proof: two filters that both did nothing would agree as well.
        EXPECT_NE(ShownValues(*byBox, QStringLiteral("ID")), QStringLiteral("1,2,3,4,5")) << c.line;
    }
}

TEST(GridFilter, AppliesTheLinesAndClearsThem)
{
    const auto ds = Sample_UserExpressionsTest();
    TGridFilter filter;
    filter.SetDataSet(ds.get());
    // Binding the data set gives one line for each field, in field order, with no condition yet.
    EXPECT_EQ(filter.UserExpressions(),
              QStringList({QStringLiteral("ID="), QStringLiteral("NAME="), QStringLiteral("SUM="),
                           QStringLiteral("ДАТА ДОГ="), QStringLiteral("CODE=")}));
    // The field is found without regard to case; an unknown name gives false.
    EXPECT_TRUE(filter.SetFieldFilter(QStringLiteral("name"), QStringLiteral("Иван..")));
    EXPECT_FALSE(filter.SetFieldFilter(QStringLiteral("nope"), QStringLiteral("x")));
    ASSERT_TRUE(filter.ApplyFilter());
    EXPECT_EQ(filter.FilterExpression(), QStringLiteral("(NAME ='Иван*')"));
    EXPECT_TRUE(ds->Filtered());
    EXPECT_EQ(ShownValues(*ds, QStringLiteral("ID")), QStringLiteral("1,2"));

    // A direct text is used in place of the field conditions and not along with them: row 4,
    // "O'Brien", is kept although NAME still asks for "Иван..".
    ASSERT_TRUE(filter.ApplyFilter(true, QStringLiteral("SUM >= 250")));
    EXPECT_EQ(filter.DirectFilterText(), QStringLiteral("SUM >= 250"));
    EXPECT_EQ(ShownValues(*ds, QStringLiteral("ID")), QStringLiteral("2,4"));

    filter.ClearFilter();
    EXPECT_EQ(filter.FilterExpression(), QString());
    EXPECT_FALSE(filter.HasFieldFilter(QStringLiteral("NAME")));
    EXPECT_FALSE(ds->Filtered());
    // Clearing drops the field conditions and switches the filter off, but the direct text is
    // still remembered.
    EXPECT_EQ(filter.DirectFilterText(), QStringLiteral("SUM >= 250"));
    EXPECT_EQ(ShownValues(*ds, QStringLiteral("ID")), QStringLiteral("1,2,3,4,5"));
    // Clearing with nothing set does not fail.
    filter.ClearFilter();
    EXPECT_FALSE(ds->Filtered());
}

TEST(GridFilter, ABadConditionIsToldAndThePreviousFilterKept)
{
    const auto ds = Sample_UserExpressionsTest();
    TGridFilter filter;
    filter.SetDataSet(ds.get());
    filter.SetFieldFilter(QStringLiteral("CODE"), QStringLiteral("01"));
    ASSERT_TRUE(filter.ApplyFilter());
    RecordingMessageService messages;
    ScopedMessageService scope(messages);
    // A text for a number field, a joining word alone, and an operator without a value.
    for (const char* bad : {"SUM=abc", "SUM=and", "SUM=>"}) {
        filter.SetUserExpressions({QString::fromUtf8(bad)});
        EXPECT_FALSE(filter.ApplyFilter()) << bad;
        // The bad line has replaced the one for CODE, yet the expression last applied and the rows
        // it keeps stay in force.
        EXPECT_EQ(filter.FilterExpression(), QStringLiteral("(CODE ='01')")) << bad;
        EXPECT_EQ(ShownValues(*ds, QStringLiteral("ID")), QStringLiteral("1,3,5")) << bad;
    }
    EXPECT_FALSE(filter.ApplyFilter(true, QStringLiteral("NOPE = 1")));
    // Three bad conditions and one direct text with an unknown field, each told once.
    ASSERT_EQ(messages.Messages().size(), 4u);
    const auto& m = messages.Messages().front();
    EXPECT_EQ(m.text, QStringLiteral("Не удается осуществить фильтрацию.\n\rВозможно, ее условие задано неверно."));
    EXPECT_EQ(m.caption, ApplicationTitle());
    // Masked, because the flags may carry other bits besides the icon.
    EXPECT_EQ(m.flags & MB_ICONWARNING, MB_ICONWARNING);
}

} // namespace
