// The rest-disclosure summary's rules apart from its windows: whole and
// fractional securities kept consistent, the checks of its rows, the item
// dialog's proposal and checks, and the other orders' totals.
#include "ownerlists/editor/SummaryRules.h"

#include "OwnerListTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Turns a decimal literal into the exact number type the rules work with. Comparisons of the
// results go by numeric value, so "12" and "12.0" count as equal.
TBcd Dec(const char* text)
{
    return TBcd::parse(QString::fromLatin1(text));
}

// Fixture for the tests whose code looks securities up in the directory table. The rules that work
// purely on their arguments use plain TEST below and need no database rows.
class SummarySecurities : public OwnerListTest
{
protected:
    void SetUp() override
    {
        OwnerListTest::SetUp();
        // A skip or fatal failure in the base SetUp leaves only that function, so it has to be
        // checked again here. Without this the insert would run after a setup that did not finish.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A whole security A and its fractional part A1 in quarters.
        Exec(QStringLiteral("insert into securities (security_c, short_name, isactive) values ('A', 'Целая', 'Y');"
                            "insert into securities (security_c, short_name, isactive, integer_part_fi_kvb_code, "
                            "denominator) values ('A1', 'Дробная', 'Y', 'A', 4);"
                            // One code in two centres: not one security.
                            "insert into securities (security_c, short_name, isactive, integer_part_fi_kvb_code, "
                            "denominator, dc) values ('TWICE', 'Дважды', 'Y', 'A', 4, 'NDC'), "
                            "('TWICE', 'Дважды', 'Y', 'A', 4, 'SPB')"));
    }
};

// Follows one fractional security through entry, edit and delete, then covers the codes for which
// no whole security may be moved. The directory rows come from SetUp, so the expected ratio of 4
// depends on them.
TEST_F(SummarySecurities, AFractionalSecurityMovesItsWholeOneAndAnUnknownCodeIsTakenAsWhole)
{
    TSecurity62 fractional;
    fractional.SetCode(QStringLiteral("A1"));
    fractional.SetShortName(QStringLiteral("Дробная"));
    EXPECT_FALSE(fractional.IsComplete()) << "no rest yet";
    fractional.SetRest(Dec("8"));
    ASSERT_TRUE(fractional.IsComplete());
    // The test never sets these two values: giving the code A1 was enough to fetch the whole part
    // and the denominator from the directory row.
    EXPECT_EQ(fractional.IntCode(), QStringLiteral("A"));
    EXPECT_EQ(fractional.Denominator(), Dec("4"));

    // Adding 8 quarters takes 2 wholes; an edit from 8 to 12 one more; the
    // delete of 12 gives 3 back.
    EXPECT_EQ(WholeAdjustmentQuestion(TWholeDirection::Decrease, QStringLiteral("A"), QStringLiteral("Целая"), fractional,
                                      Dec("8")),
              QStringLiteral("Уменьшить количество целых ценных бумаг \"A - Целая\" на \"2\" шт., согласно введённым "
                             "дробным бумагам \"A1 - Дробная\" в количестве \"8\" шт.?"));
    // The quantity is counted in fractions and divided by the denominator before it touches the
    // whole rest: 8 / 4 = 2, and 10 - 2 = 8.
    EXPECT_EQ(AdjustedWholeRest(TWholeDirection::Decrease, Dec("10"), fractional, Dec("8")), Dec("8"));
    // Both variables are outputs of EditedRestChange. The direction starts at the opposite of the
    // expected value, so the check below passes only if the call really wrote it.
    TWholeDirection direction = TWholeDirection::Increase;
    TBcd quantity;
    ASSERT_TRUE(EditedRestChange(Dec("8"), Dec("12"), direction, quantity));
    EXPECT_EQ(direction, TWholeDirection::Decrease);
    // The edit yields the difference, 12 - 8 = 4 quarters, not the new rest. That is one whole, so
    // 8 becomes 7; using all 12 would wrongly take 3.
    EXPECT_EQ(AdjustedWholeRest(direction, Dec("8"), fractional, quantity), Dec("7"));
    // The same number written with another scale is no change, so there is nothing to ask the
    // user.
    EXPECT_FALSE(EditedRestChange(Dec("12"), Dec("12.0"), direction, quantity));
    // On a delete the whole quantity is given back, 12 / 4 = 3, and the wording speaks of removed
    // rather than entered securities. Only the beginning of the question is compared.
    EXPECT_TRUE(WholeAdjustmentQuestion(TWholeDirection::Increase, QStringLiteral("A"), QStringLiteral("Целая"),
                                        fractional, Dec("12"))
                    .startsWith(QStringLiteral("Увеличить количество целых ценных бумаг \"A - Целая\" на \"3\" шт., "
                                               "согласно удалённым")));

    // A code the directory lacks, or holds twice, is a whole security:
    // nothing follows it and nothing fails.
    for (const QString& code : {QStringLiteral("NOPE"), QStringLiteral("TWICE")}) {
        SCOPED_TRACE(code.toStdString());
        TSecurity62 unknown;
        unknown.SetCode(code);
        unknown.SetRest(Dec("8"));
        EXPECT_FALSE(unknown.IsComplete());
        // A zero denominator is the mark of a whole security, so callers must test for it before
        // dividing.
        EXPECT_TRUE(TSecurity62::GetSecurityDenominator(code).isZero());
        EXPECT_FALSE(TSecurity62::IsSecurityFractional(code));
    }
    EXPECT_TRUE(TSecurity62::IsSecurityFractional(QStringLiteral("A1")));
    EXPECT_FALSE(TSecurity62::IsSecurityFractional(QStringLiteral("A")));

    // An empty code forgets everything.
    fractional.SetCode(QString());
    // The code is the key to the looked-up values: clearing it drops the whole part too, and the
    // rest of 8 set earlier no longer makes the security complete.
    EXPECT_EQ(fractional.IntCode(), QString());
    EXPECT_FALSE(fractional.IsComplete());
}

TEST(SummaryRules, OnlyRowsTheUserAddedChangeInAModernDocument)
{
    // The one permitted combination: the list allows changes, the row has a code and its reported
    // rest is zero. Each check below breaks just one of these conditions.
    EXPECT_TRUE(CanChangeModernRow(true, QStringLiteral("A1"), TBcd()));
    EXPECT_FALSE(CanChangeModernRow(true, QStringLiteral("A"), Dec("10"))) << "a reported row";
    EXPECT_FALSE(CanChangeModernRow(true, QString(), TBcd())) << "a row without code";
    EXPECT_FALSE(CanChangeModernRow(false, QStringLiteral("A1"), TBcd())) << "the list refuses";
}

TEST(SummaryRules, TheChecksOfTheRows)
{
    const TSummaryKind order62{false, false, QStringLiteral("ML0001"), QDate(2026, 3, 10)};
    const TSummaryKind modern{false, true, QStringLiteral("ML0001"), QDate(2026, 3, 10)};
    // This kind carries neither account nor date, and its expected message uses neither. In its
    // case below the code is two blanks, which counts as no code, so the message falls back to the
    // registration number.
    const TSummaryKind reestr08{true, false, QString(), QDate()};
    // A whole A reported with 10 and its quarters A1 added by the user.
    const TSummaryRow whole{QStringLiteral("A"), QStringLiteral("1-01"), QStringLiteral("Целая"), Dec("8"), Dec("0"),
                            QString(), TBcd(), Dec("10")};
    // The whole code A ties this row to the one above, and the denominator converts it: 8 + 8 / 4
    // = 10 matches the report. With 7 wholes the family reaches only 9, which brings the mismatch
    // messages.
    const TSummaryRow quarters{QStringLiteral("A1"), QStringLiteral("1-01-F"), QStringLiteral("Дробная"), Dec("8"),
                               Dec("0"), QStringLiteral("A"), Dec("4"), TBcd()};
    // The texts are compared as a list, so their order matters as well as their wording. An empty
    // list means that the rows pass without any issue.
    const struct
    {
        const char* name;
        QList<TSummaryRow> rows;
        TSummaryKind kind;
        QStringList texts;
    } cases[] = {
        {"an empty list warns only", {}, order62,
         {QStringLiteral("В блоке \"Раскрытие остатка\" необходимо указать ценные бумаги, по которым формируется список")}},
        {"a negative total of an order 62",
         {{QStringLiteral("B"), QStringLiteral("2-01"), QStringLiteral("Бумага"), Dec("5"), Dec("-1"), {}, {}, {}}},
         order62,
         {QStringLiteral("Превышен остаток ценных бумаг B Бумага на междепозитарном счете депо ML0001 по состоянию на "
                         "10.03.2026. Данные не будут переданы реестродержателю / эмитенту / платежному агенту ")}},
        {"a family that adds up", {whole, quarters}, modern, {}},
        {"a family short of the report",
         {{whole.code, whole.stateRegi, whole.shortName, Dec("7"), Dec("1"), {}, {}, whole.reportedRest}, quarters},
         modern,
         {QStringLiteral("Количество ценных бумаг A на междепозитарном счете не соответствует раскрытым."),
          QStringLiteral("Общее количество бумаг не соответствует количеству бумаг указанных в отчете"),
          QStringLiteral("Общее количество раскрытых бумаг (с учетом дробных) не соответствует количеству бумаг "
                         "указанных в отчете")}},
        {"a REESTR08 row without code is named by its number",
         {{QStringLiteral("  "), QStringLiteral("1-02-333"), {}, Dec("5"), Dec("5"), {}, {}, {}}},
         reestr08,
         {QStringLiteral("Нераскрытый остаток по ценной бумаге 1-02-333 не равен 0")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList texts;
        for (const TSummaryIssue& issue : SummaryIssues(c.rows, c.kind))
            texts << issue.text;
        EXPECT_EQ(texts, c.texts);
    }
    // The table compares texts only. The severity, the page to show and the security concerned are
    // checked here, since an empty list merely warns while a negative total is an error.
    const QList<TSummaryIssue> empty = SummaryIssues({}, order62);
    ASSERT_EQ(empty.size(), 1);
    EXPECT_TRUE(empty.first().warning);
    EXPECT_EQ(empty.first().pageIndex, 1);
    const QList<TSummaryIssue> negative = SummaryIssues(
        {{QStringLiteral("B"), QString(), QString(), Dec("5"), Dec("-1"), {}, {}, {}}}, order62);
    ASSERT_EQ(negative.size(), 1);
    EXPECT_FALSE(negative.first().warning);
    EXPECT_EQ(negative.first().securityCode, QStringLiteral("B"));
}

TEST(SummaryRules, TheItemDialogProposesWholeSecuritiesAndChecksTheRest)
{
    // The proposal rounds up to the next multiple of the denominator: 29 / 10 needs 3 wholes,
    // hence 30. An exact multiple stays as it is, and a zero denominator leaves the rest
    // untouched.
    EXPECT_EQ(RecommendedRest(Dec("29"), Dec("10")), Dec("30"));
    EXPECT_EQ(RecommendedRest(Dec("30"), Dec("10")), Dec("30"));
    EXPECT_EQ(RecommendedRest(Dec("7"), TBcd()), Dec("7"));

    // Each message ends with its own carriage return, so two issues are simply joined, the
    // duplicate first.
    const QString duplicate = QStringLiteral("Ценная бумага с кодом \"A1\" уже есть в документе\r");
    const QString multiple =
        QStringLiteral("Остаток на междепозитарном счете депо КВБ для дробной бумаги должен быть кратен знаменателю \"4\"!\r");
    const struct
    {
        const char* name;
        // Number of rows in the document already holding the code. An edited row is counted among
        // them, so one is allowed when editing and none when adding; with 2 rows, another one
        // remains.
        int rows;
        bool edited;
        // Rest and denominator are passed as text. An empty denominator stands for a whole
        // security and switches the multiple check off, while 6 against 4 gives 1.5 and is
        // refused.
        const char* rest;
        const char* denominator;
        QString text;
    } cases[] = {
        {"a new row of a code already there", 1, false, "8", "4", duplicate},
        {"an edited row is itself", 1, true, "8", "4", QString()},
        {"a rest of 6 in quarters", 0, false, "6", "4", multiple},
        {"a rest below the denominator", 0, false, "2", "4", multiple},
        {"a rest not whole", 0, false, "8.5", "4", multiple},
        {"both at once", 2, true, "6", "4", duplicate + multiple},
        {"a whole security", 0, false, "7", "", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SummaryItemIssues(QStringLiteral("A1"), c.rows, c.edited, QString::fromLatin1(c.rest),
                                    QString::fromLatin1(c.denominator)),
                  c.text);
    }
}

TEST(SummaryRules, TheOtherOrdersTotals)
{
    // Builds a row with a fixed date and a zero in the quantity after the added one, so the net
    // addition of each order equals what it adds.
    const auto order = [](const char* code, int doc, const char* function, const char* added, const char* denominator) {
        return TOtherOrderRow{QString::fromLatin1(code), doc, OtherOrderInfo(QString::number(doc), QDate(2026, 3, 1)),
                              QString::fromLatin1(function), Dec(added), TBcd(), Dec(denominator)};
    };
    EXPECT_EQ(OtherOrderInfo(QStringLiteral("12"), QDate(2026, 3, 1)), QStringLiteral("№ 12 от 01.03.2026"));

    // Modern: a later NEWM starts the sums anew; a fractional security the
    // corporate action lacks gets its net addition in whole securities.
    const QList<TOtherSecurityTotal> modern = ModernOtherOrderTotals(
        {order("A", 1, "NEWM", "10", "0"), order("A", 2, "AMND", "5", "0"), order("A", 3, "NEWM", "3", "0"),
         order("F", 4, "NEWM", "25", "10"), order("Z", 5, "NEWM", "4", "0")},
        [](const QString& code) { return code == QLatin1String("A") ? TBcd(100) : TBcd(); },
        [](const QString& code) { return code != QLatin1String("F"); });
    // Five orders give one total per code, in the order A, F, Z that the index checks below rely
    // on.
    ASSERT_EQ(modern.size(), 3);
    // The 10 and 5 of the first two orders are dropped at the third, leaving 3, and 100 - 3 = 97
    // remains.
    EXPECT_EQ(modern[0].totalAdd, Dec("3"));
    EXPECT_EQ(modern[0].rest, Dec("100"));
    EXPECT_EQ(modern[0].total, Dec("97"));
    // The rest lookup gives zero for F, so its rest is derived from the orders: 25 in tenths
    // rounds up to 3 wholes, or 30 tenths, of which 5 stay free.
    EXPECT_EQ(modern[1].rest, Dec("30"));
    EXPECT_EQ(modern[1].total, Dec("5"));
    // No rest at all: zeros throughout.
    EXPECT_TRUE(modern[2].totalAdd.isZero());
    // Z also has a zero rest, but the second callback accepts it, so no rest is derived and its
    // added 4 does not show up as a negative total.
    EXPECT_TRUE(modern[2].total.isZero());

    // Older: only the orders amending the list count; a NEWM is listed, not summed.
    const QList<TOtherSecurityTotal> older = OlderOtherOrderTotals(
        {{QStringLiteral("A"), Dec("50"), {}, {}, {}, {}}},
        {order("a", 1, "NEWM", "10", "0"), order("A", 2, "AMND", "5", "0")});
    // The lower-case code makes no second entry. Had its 10 been summed, the addition would be 15
    // and the total 35 instead of 50 - 5 = 45.
    ASSERT_EQ(older.size(), 1);
    EXPECT_EQ(older[0].totalAdd, Dec("5"));
    EXPECT_EQ(older[0].total, Dec("45"));
}

} // namespace
