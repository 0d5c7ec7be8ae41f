// The decisions of the owner-list notification pages and the corporate
// action's pages over plain values: the detail panel, the captions, the
// requisites frame, the format codes, the rests' check marks and accounts,
// the account filter, the rest correction and the unregistered data.
#include "pages/corporate-actions/ownerlists/OwnerListAdviceRules.h"

#include <gtest/gtest.h>

namespace {

using enum TAdviceDetailPanel;

// Each case gives the notification's own type, the linked type and the additional type. With DSCL
// a filled linked type decides alone: BONU gives None although additional type 1 stands beside it.
// With the linked type empty, the additional type is read, and the cases agree with 1 for Coupon,
// 2 for Meeting and 3 for Dividends. A new linked type needs a case here with a conflicting
// additional type, or the order of the two goes untested.
TEST(OwnerListAdviceRules, TheDetailPanelFollowsTheLinkedTypeOfADisclosureElseTheAdditionalType)
{
    const struct
    {
        const char* code;
        const char* linked;
        // Kept as text because an empty value is a case of its own: with no linked type either, a
        // DSCL notification shows no panel.
        const char* addType;
        TAdviceDetailPanel expected;
    } cases[] = {
        {"DSCL", "DVCA", "1", Dividends},
        {"DSCL", "MEET", "3", Meeting},
        {"DSCL", "xmet", "", Meeting},
        {"DSCL", "REDM", "2", Coupon},
        {"DSCL", "INTR", "", Coupon},
        {"DSCL", "BONU", "1", None}, // a linked type of no panel shows none
        {"DSCL", "", "3", Dividends}, // no detail rows: the body's kind decides
        {"DSCL", "", "", None},
        {"MEET", "DVCA", "2", Meeting}, // not a disclosure: the linked type is not read
        {"INTR", "", "1", Coupon},
        {"INTR", "", "7", None},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the streamed
    // inputs name the case that failed.
    for (const auto& c : cases)
        EXPECT_EQ(AdviceDetailPanel(QString::fromUtf8(c.code), QString::fromUtf8(c.linked), QString::fromUtf8(c.addType)),
                  c.expected)
            << c.code << " / " << c.linked << " / " << c.addType;
}

// The reference to another notification is what separates the two kinds. Filled, it makes the
// notification a supplement; empty or blank, it leaves it a main one.
TEST(OwnerListAdviceRules, ASupplementNamesTheNotificationItAddsTo)
{
    EXPECT_EQ(AdviceKindText(QStringLiteral("R-17")), QStringLiteral("Дополнительное"));
    // Two spaces must count as no reference, so the value is trimmed before it is tested.
    EXPECT_EQ(AdviceKindText(QStringLiteral("  ")), QStringLiteral("Основное"));
    EXPECT_FALSE(IsSupplementAdvice(QString()));
    EXPECT_EQ(AdviceSupplementCaption(QStringLiteral("R-17"), QStringLiteral("02.03.2026")),
              QStringLiteral("В дополнение к уведомлению КВБ № R-17 от 02.03.2026"));
    // The reference arrives with a trailing space, and the expected text has a single space before
    // the bracket, so the caption trims it.
    EXPECT_EQ(AdviceReferenceCaption(QStringLiteral("CA-1 "), QStringLiteral("EXT9")),
              QStringLiteral("Референс корпоративного действия КВБ № CA-1 (внешний референс № EXT9)"));
}

// Both an empty time and "0" mean that no time was given, and both fall back to the end of the
// operational day. Another text, such as "на 12:00 мск", is appended as it stands.
TEST(OwnerListAdviceRules, TheMainRestsCaptionStandsAtTheEndOfTheDayWithoutATime)
{
    const struct
    {
        const char* time;
        const char* suffix;
    } cases[] = {
        {"", "(на конец операционного дня)"},
        {"0", "(на конец операционного дня)"},
        {"на 12:00 мск", "на 12:00 мск"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MainRestsCaption(QStringLiteral("05.03.2026"), QString::fromUtf8(c.time)),
                  QStringLiteral("Остатки по ценным бумагам по состоянию на 05.03.2026 ") + QString::fromUtf8(c.suffix))
            << c.time;
    EXPECT_TRUE(TrustMemoText(QStringLiteral("N")).isEmpty());
    // The lower-case "y" shows that the flag is read without regard to case. Comparing the
    // beginning alone leaves the rest of the memo free to change.
    EXPECT_TRUE(TrustMemoText(QStringLiteral("y")).startsWith(QStringLiteral("Раскрытие сведений об учредителях")));
}

TEST(OwnerListAdviceRules, RequisitesInAForeignCurrencyTakeTheCurrencyFrame)
{
    EXPECT_EQ(RequisitesFrameFor(QStringLiteral("USD")), TRequisitesFrame::Currency);
    EXPECT_EQ(RequisitesFrameFor(QStringLiteral("EUR")), TRequisitesFrame::Currency);
    // A missing currency counts as roubles, so requisites without one do not get the currency
    // frame.
    EXPECT_EQ(RequisitesFrameFor(QString()), TRequisitesFrame::Rouble);
    // The code is trimmed and compared without regard to case; otherwise "rub " would pass for a
    // foreign currency.
    EXPECT_EQ(RequisitesFrameFor(QStringLiteral("rub ")), TRequisitesFrame::Rouble);
}

// The unknown code X and the empty code both give an empty text, so neither the raw code nor an
// error reaches the reader.
TEST(OwnerListAdviceRules, FormatCodesReadAsTheirTextsAndUnknownOnesAsNothing)
{
    const struct
    {
        const char* code;
        const char* text;
    } cases[] = {
        {"M", "Обязательно"}, {"B", "В блоке обязательно"}, {"D", "Желательно"},
        {"O", "Необязат."},   {"N", "Запрещено"},           {"X", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatCodeText(QString::fromUtf8(c.code)), QString::fromUtf8(c.text)) << c.code;
}

TEST(OwnerListAdviceRules, TheRestsColumnsReadTheirOrderTexts)
{
    // The text itself is the template: the first %s takes the number and the second the date.
    EXPECT_EQ(ProfitTypeText(QStringLiteral("По поручению № %s от %s"), QStringLiteral("15"), QStringLiteral("01.02.2026")),
              QStringLiteral("По поручению № 15 от 01.02.2026"));
    // A text without placeholders comes back unchanged even though a number is supplied.
    EXPECT_EQ(ProfitTypeText(QStringLiteral("Через КВБ"), QStringLiteral("15"), QString()), QStringLiteral("Через КВБ"));
    // The space before the first comma belongs to the expected text, so tidying the separators
    // would break this comparison.
    EXPECT_EQ(EncumbranceText(QStringLiteral("Залог"), QStringLiteral("7"), QStringLiteral("03.03.2026"),
                              QStringLiteral("R1")),
              QStringLiteral("Залог , исх. № 7 от 03.03.2026, рег. № R1"));
    // With no number, date or registration number the bare type remains, with no dangling commas
    // or labels.
    EXPECT_EQ(EncumbranceText(QStringLiteral("Залог"), QString(), QString(), QString()), QStringLiteral("Залог"));
    EXPECT_EQ(OrderNumDateText(QStringLiteral("7"), QStringLiteral("03.03.2026")), QStringLiteral("№ 7 от 03.03.2026"));
    // The number decides: without it the date is dropped too, so a lone "от 03.03.2026" cannot
    // appear.
    EXPECT_TRUE(OrderNumDateText(QString(), QStringLiteral("03.03.2026")).isEmpty());
    EXPECT_EQ(RegistryOperationText(QStringLiteral("03.03.2026"), QStringLiteral("88")),
              QStringLiteral("03.03.2026  88"));
}

TEST(OwnerListAdviceRules, AccountsShowTheirSubAccountWhenTheyHaveOne)
{
    EXPECT_EQ(AccountText(QStringLiteral("MS0000000011"), QStringLiteral("00000000000000001")),
              QStringLiteral("MS0000000011/00000000000000001"));
    // Both parts are trimmed first, so a sub-account of blanks adds no slash.
    EXPECT_EQ(AccountText(QStringLiteral("MS0000000011 "), QStringLiteral("  ")), QStringLiteral("MS0000000011"));
}

// The choice is an index into the list. An account counts when its second character is L, and the
// last such account wins: of ML, MS, ML it is index 2. With no match the first account is taken,
// and an empty list gives -1, which a combo box reads as no selection. The one-character "L"
// guards against reading a second character that is not there.
TEST(OwnerListAdviceRules, TheAccountFilterTakesTheLastLAccountElseTheFirst)
{
    const struct
    {
        QStringList accounts;
        int expected;
    } cases[] = {
        {{QStringLiteral("ML0000000001"), QStringLiteral("MS0000000002"), QStringLiteral("ML0000000003")}, 2},
        {{QStringLiteral("AL01"), QStringLiteral("MS02")}, 0},
        {{QStringLiteral("MS01"), QStringLiteral("MS02")}, 0},
        {{QStringLiteral("L")}, 0},
        {{}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccountFilterChoice(c.accounts), c.expected) << c.accounts.join(QLatin1Char(',')).toStdString();
    // Entries are trimmed, freed of empty and repeated values and sorted: MS2, "ML1 ", MS2 and an
    // empty one become ML1, MS2.
    EXPECT_EQ(AccountFilterEntries({QStringLiteral("MS2"), QStringLiteral("ML1 "), QStringLiteral("MS2"), QString()}),
              (QStringList{QStringLiteral("ML1"), QStringLiteral("MS2")}));
}

TEST(OwnerListAdviceRules, TwoClicksOnACheckMarkGiveTheFirstValueBack)
{
    for (const char* first : {"Y", "N"}) {
        const QString start = QString::fromUtf8(first);
        EXPECT_EQ(ToggledCompared(ToggledCompared(start)), start) << first;
    }
    // A mark never set counts as unchecked, so the first click checks it.
    EXPECT_EQ(ToggledCompared(QString()), QStringLiteral("Y"));
    EXPECT_TRUE(RestChangedAfterCheck(QStringLiteral("Y")));
    EXPECT_FALSE(RestChangedAfterCheck(QStringLiteral("N")));
    EXPECT_FALSE(RestChangedAfterCheck(QString()));
}

// The report's number decides whether there is a caption. Without it the text stays empty although
// the date is valid.
TEST(OwnerListAdviceRules, TheUpdateLabelsShowTheReportWhenThereIsOne)
{
    // Day and month are padded to two digits: 9 March 2026 reads 09.03.2026.
    EXPECT_EQ(RestsUpdatedCaption(QStringLiteral("44"), QDate(2026, 3, 9)),
              QStringLiteral("(обновлено на основе уведомления (отчета) № 44 от 09.03.2026)"));
    EXPECT_TRUE(RestsUpdatedCaption(QString(), QDate(2026, 3, 9)).isEmpty());
    EXPECT_EQ(RequisitesUpdatedCaption(QStringLiteral("U5"), QDate(2026, 3, 1)),
              QStringLiteral("(обновлено на основе уведомления № U5 от 01.03.2026)"));
}

// Both conditions must hold, the row being a notification and the answer being yes; either one
// missing stops the correction.
TEST(OwnerListAdviceRules, RestsAreCorrectedOnlyFromANotificationAnsweredYes)
{
    EXPECT_TRUE(RestCorrectionGoesOn(true, true));
    EXPECT_FALSE(RestCorrectionGoesOn(true, false));
    EXPECT_FALSE(RestCorrectionGoesOn(false, true));
    // Of the provisions tried, N alone holds OLNREQUIRED back; an empty one moves it to OLNEW just
    // as Y does. A list already in another status, here OLPROGRESS, keeps it.
    const struct
    {
        const char* status;
        const char* provision;
        const char* expected;
    } cases[] = {
        {"OLNREQUIRED", "Y", "OLNEW"},
        {"OLNREQUIRED", "", "OLNEW"},
        {"OLNREQUIRED", "N", "OLNREQUIRED"},
        {"OLPROGRESS", "Y", "OLPROGRESS"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusAfterRestCorrection(QString::fromUtf8(c.status), QString::fromUtf8(c.provision)),
                  QString::fromUtf8(c.expected))
            << c.status << " / " << c.provision;
}

// Zeros are added on the left up to three characters, and nothing is cut: 7 gives 007 and 1234
// stays. An empty code is padded as well and reads 000.
TEST(OwnerListAdviceRules, ErrorCodesArePaddedToThreeAndLongerOnesKept)
{
    const struct
    {
        const char* code;
        const char* text;
    } cases[] = {{"7", "007"}, {"42", "042"}, {"123", "123"}, {"1234", "1234"}, {"", "000"}};
    for (const auto& c : cases)
        EXPECT_EQ(ErrorCodeText(QString::fromUtf8(c.code)), QString::fromUtf8(c.text)) << c.code;
    EXPECT_EQ(UnregisteredEntryText(QStringLiteral("12"), QStringLiteral("04.03.2026")),
              QStringLiteral("№ 12 от 04.03.2026"));
}

// Codes are compared whole. Both 12 and 3 occur inside 123, so looking for them in the joined text
// would wrongly drop them as repeats. The order of first appearance is kept, while the second 123
// and the empty code go.
TEST(OwnerListAdviceRules, ShareholderCodesKeepACodeThatIsPartOfAnother)
{
    EXPECT_EQ(ShareholderCodesText({QStringLiteral("123"), QStringLiteral("12"), QStringLiteral("123"),
                                    QStringLiteral("3"), QString()}),
              QStringLiteral("123;12;3"));
    EXPECT_EQ(ShareholderCodesText({}), QString());
}

} // namespace
