// The filter boxes under a grid and the manager that joins them into the
// dataset's per-row filter.

#include "editing/controls/FltEdit.h"

#include "GridTestSupport.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// id, a text, a number (NULL in row 4) and a date (NULL in row 2).
std::unique_ptr<TKVBClientDataSet> Sample_FltManagerTest()
{
    // Row 3 passes its name as an empty string, while the missing number and date are passed as
    // QVariant(). The filter cases below depend on which rows have these gaps.
    return MakeRows({Def("id", ftInteger), Def("name", ftString, 20), Def("sum", ftInteger), Def("day", ftDate)},
                    {{1, QStringLiteral("Abc"), 10, QDate(2024, 1, 5)},
                     {2, QStringLiteral("xCDy"), 20, QVariant()},
                     {3, QString(), 30, QDate(2024, 2, 1)},
                     {4, QStringLiteral("abcd"), QVariant(), QDate(2024, 3, 1)},
                     {5, QStringLiteral("zzz"), 50, QDate(2024, 3, 2)}});
}

// The parts between the bars are looked for anywhere in the value, ignoring case, and "!=" turns
// the result over: neither "ab" nor "cd" occurs in "ac", so "ab|cd" rejects it and "!=ab|cd"
// passes it. Empty parts match nothing, so "|||" rejects "abc" while "ab|" still passes "xab". A
// bare "!=" passes nothing either, rather than everything.
TEST(FltTextPasses, AlternativesNegationAndTheSpecialTexts)
{
    const struct
    {
        const char* text;
        const char* value;
        bool passes;
    } cases[] = {
        {"ab|cd", "xABy", true},   {"ab|cd", "cD", true},       {"ab|cd", "ac", false},
        {"!=ab|cd", "xABy", false}, {"!=ab|cd", "ac", true},    {"!=ab|cd", "", true},
        {"<Пусто>", "", true},     {"<пусто>", "", true},      {"<Пусто>", "a", false},
        {"<Не пусто>", "a", true}, {"<Не пусто>", "", false},  {"|||", "abc", false},
        {"!=", "abc", false},      {"ab|", "xab", true},       {"Ё", "ёлка", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FltTextPasses(QString::fromUtf8(c.text), QString::fromUtf8(c.value)), c.passes)
            << c.text << " / " << c.value;
}

class FltManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The dataset must exist before the boxes are bound to it. All three boxes get the same
        // one, which is what makes their filters combine.
        ds = Sample_FltManagerTest();
        name.SetFltDataSet(ds.get());
        name.SetFltFieldName(QStringLiteral("name"));
        sum.SetFltDataSet(ds.get());
        sum.SetFltFieldName(QStringLiteral("sum"));
        day.SetFltDataSet(ds.get());
        day.SetFltFieldName(QStringLiteral("day"));
    }

    QString Shown() { return ShownValues(*ds, QStringLiteral("id")); }

    // Declared before the boxes, so it is destroyed after them: they were given its raw pointer.
    std::unique_ptr<TKVBClientDataSet> ds;
    TFltEdit name;
    TFltEdit sum;
    TFltEdit day;
};

TEST_F(FltManagerTest, BoxesFilterAtOnceAndCombineByAnd)
{
    // In the fourth case "ab|cd" leaves rows 1, 2 and 4, and "0" then keeps the sums 10 and 20 but
    // not the NULL of row 4, which gives "1,2". A date is matched by its shown text, so "03.2024"
    // finds both March rows.
    const struct
    {
        const char* name;
        const char* sum;
        const char* day;
        const char* shown;
    } cases[] = {
        {"", "", "", "1,2,3,4,5"},
        {"ab|cd", "", "", "1,2,4"},
        {"!=ab|cd", "", "", "3,5"},
        {"ab|cd", "0", "", "1,2"},
        {"<Пусто>", "", "", "3"},
        {"<Не пусто>", "", "", "1,2,4,5"},
        // A NULL number fails every box that filters it, even one meant for empty values.
        {"", "<Пусто>", "", ""},
        {"", "!=99", "", "1,2,3,5"},
        // A NULL date shows as an empty text.
        {"", "", "<Пусто>", "2"},
        {"", "", "03.2024", "4,5"},
        {"|", "", "", ""},
    };
    // Each case sets all three boxes, because a box keeps its text from the case before.
    for (const auto& c : cases) {
        name.setText(QString::fromUtf8(c.name));
        sum.setText(QString::fromUtf8(c.sum));
        day.setText(QString::fromUtf8(c.day));
        EXPECT_EQ(Shown(), QString::fromUtf8(c.shown)) << c.name << " / " << c.sum << " / " << c.day;
    }
}

TEST_F(FltManagerTest, ADisabledOrUnboundBoxTakesNoPart)
{
    name.setText(QStringLiteral("zzz"));
    EXPECT_EQ(Shown(), QStringLiteral("5"));
    // Disabling leaves the text in the box, so enabling it again brings the same filter back
    // without retyping.
    name.SetFilterDisabled(true);
    EXPECT_EQ(Shown(), QStringLiteral("1,2,3,4,5"));
    name.SetFilterDisabled(false);
    EXPECT_EQ(Shown(), QStringLiteral("5"));
    // A box that loses its dataset leaves the manager; the next change of another box shows it.
    name.SetFltDataSet(nullptr);
    // "0" occurs in 10, 20, 30 and 50, and row 4 fails with its NULL. Row 5 alone would remain if
    // "zzz" still counted.
    sum.setText(QStringLiteral("0"));
    EXPECT_EQ(Shown(), QStringLiteral("1,2,3,5"));
}

TEST_F(FltManagerTest, SuspendedFilteringRefiltersOnceAtTheLastResume)
{
    // Every row asked about counts: one refiltering asks about each row once.
    int asked = 0;
    // SetUp has already bound the boxes, so this is the manager's own handler. It is copied before
    // being replaced so that the counting wrapper can pass each row on to it.
    const TDataSet::TFilterRecordEvent managerFilter = ds->OnFilterRecord;
    ds->OnFilterRecord = [&](const TDataSet& d, const QVector<QVariant>& values) {
        ++asked;
        return managerFilter(d, values);
    };

    TFltManager& manager = TFltManager::Instance();
    manager.EnableFilter(ds.get(), false);
    // Suspensions are counted: two of them need two resumes, so the first resume below neither
    // filters nor asks about a row.
    manager.EnableFilter(ds.get(), false);
    EXPECT_FALSE(manager.FilteringEnabled(ds.get()));
    name.setText(QStringLiteral("ab"));
    sum.setText(QStringLiteral("1"));
    EXPECT_EQ(Shown(), QStringLiteral("1,2,3,4,5"));
    manager.EnableFilter(ds.get(), true);
    EXPECT_EQ(Shown(), QStringLiteral("1,2,3,4,5"));
    EXPECT_EQ(asked, 0);
    manager.EnableFilter(ds.get(), true);
    EXPECT_TRUE(manager.FilteringEnabled(ds.get()));
    EXPECT_EQ(Shown(), QStringLiteral("1"));
    // Two boxes changed while filtering was suspended, yet the five rows are asked about once
    // each. "ab" leaves rows 1, 2 and 4, and of their sums only 10 contains "1".
    EXPECT_EQ(asked, 5);

    // The last resume without refiltering leaves the rows as they are shown.
    manager.EnableFilter(ds.get(), false);
    name.setText(QString());
    manager.EnableFilter(ds.get(), true, false);
    EXPECT_EQ(Shown(), QStringLiteral("1"));
}

TEST_F(FltManagerTest, TheMenuShowsTheSpecialTextsGreyUntilAKeyIsTyped)
{
    const QColor normal = name.palette().color(QPalette::Text);
    ASSERT_EQ(name.InternalMenu()->actions().size(), 4);
    EXPECT_EQ(name.InternalMenu()->actions()[0]->text(), QStringLiteral("Cтроки с незаполненным полем"));
    // The caption begins with a Latin C, not the Cyrillic letter that looks the same, so a search
    // for this text must use the same character.
    EXPECT_EQ(name.InternalMenu()->actions()[0]->text().at(0), QLatin1Char('C'));
    name.InternalMenu()->actions()[1]->trigger();
    EXPECT_EQ(name.text(), QStringLiteral("<Не пусто>"));
    EXPECT_NE(name.palette().color(QPalette::Text), normal);
    EXPECT_EQ(Shown(), QStringLiteral("1,2,4,5"));
    // Left and Right keep the special text; a digit replaces it.
    QTest::keyClick(&name, Qt::Key_Left);
    EXPECT_TRUE(name.InSpecialDisplay());
    QTest::keyClick(&name, Qt::Key_2);
    EXPECT_FALSE(name.InSpecialDisplay());
    EXPECT_EQ(name.text(), QStringLiteral("2"));
    EXPECT_EQ(name.palette().color(QPalette::Text), normal);
    // The typed digit is now an ordinary filter, and no name contains "2", so no row is left.
    EXPECT_EQ(Shown(), QString());
    name.InternalMenu()->actions()[3]->trigger();
    EXPECT_EQ(Shown(), QStringLiteral("1,2,3,4,5"));
}

} // namespace
