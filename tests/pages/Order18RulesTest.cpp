// The rules of family 18's obligation pages over plain values: the execution
// date against today, the termination flag against the obligation's
// parameters, the rates that exclude each other, the parties compared without
// regard to case, the codes' characters and each side's account, section and
// identifier.
#include "pages/orders-operations/Order18Rules.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

namespace {

using enum TOrder18Version;

// Today is handed to the rule as an argument, so the rows hold whatever the machine's clock says.
// The offsets are counted from here: addDays(-1) is 30 November 2026 and addDays(1) is 2 December.
const QDate kToday(2026, 12, 1);
// The cases compare the whole text, so rewording either message in the rules fails them. Both
// texts include equality, which is why a date equal to today passes with the flag and without it.
const QString kNotBefore = QStringLiteral("Дата исполнения обязательства должна быть >= текущей даты");
const QString kNotAfter = QStringLiteral("Дата исполнения обязательства должна быть <= текущей даты");

} // namespace

// On V1 the flag changes nothing: yesterday is refused with it and without it, and a date five
// days ahead passes even when it is set. On V2 the flag turns the limit round: without it the date
// may not lie before today, with it the date may not lie after today.
TEST(Order18RulesTest, TheExecutionDateIsOneSidedOnTheFirstVersionAndTwoSidedLaterTodayPassing)
{
    struct Case
    {
        TOrder18Version version;
        QDate date;
        bool terminated;
        // An empty string stands for a date that passes. Qt compares null and empty strings as
        // equal, so either result from the rule satisfies such a row.
        QString error;
    };
    const Case cases[] = {
        {V1, kToday.addDays(-1), false, kNotBefore},
        {V1, kToday.addDays(-1), true, kNotBefore},
        {V1, kToday.addDays(5), true, QString()},
        {V1, kToday, false, QString()},
        {V2, kToday.addDays(-1), false, kNotBefore},
        {V2, kToday.addDays(-1), true, QString()},
        {V2, kToday.addDays(1), true, kNotAfter},
        {V2, kToday.addDays(1), false, QString()},
        {V2, kToday, true, QString()},
        {V2, kToday, false, QString()},
        {V4, kToday.addDays(1), true, kNotAfter},
        {V1854, kToday.addDays(-3), false, kNotBefore},
        // An empty date is no error at all.
        {V2, QDate(), true, QString()},
    };
    for (const Case& c : cases) {
        // The trace names the failing row, since the rows share one expectation. The version is
        // cast because a scoped enum has no implicit conversion to a printable number.
        SCOPED_TRACE(testing::Message() << int(c.version) << " " << c.date.toString(Qt::ISODate).toStdString()
                                        << " flag " << c.terminated);
        EXPECT_EQ(Order18TerminationDateError(c.version, c.date, kToday, c.terminated), c.error);
    }
}

// On V2 exactly one of the flag and the parameters must be given: both fail, neither fails, and a
// filled date does not make up for the lack of them. On V3 and V4 the date can stand in for 18/4
// and 18/5, yet the flag together with parameters is still refused.
TEST(Order18RulesTest, TheFlagExcludesTheParametersAndItsAbsenceAsksForThemOrForTheDateOn184And185)
{
    struct Case
    {
        TOrder18Version version;
        const char* orderType;
        bool terminated, hasParams, dateFilled;
        bool passes;
    };
    const Case cases[] = {
        {V2, "18/54", true, true, false, false},
        {V2, "18/54", false, false, false, false},
        {V2, "18/54", false, false, true, false},
        {V2, "18/54", true, false, false, true},
        {V2, "18/54", false, true, false, true},
        // 18/4 and 18/5 from the third version: the date alone suffices.
        {V3, "18/4", false, false, true, true},
        {V4, "18/5", false, false, true, true},
        {V4, "18/4", true, true, true, false},
        {V4, "18/4", false, false, false, false},
        // Another order type keeps the second version's rule.
        {V3, "18/54", false, false, true, false},
        // 1854_2 drops the rule.
        {V1854, "18/54", true, true, false, true},
    };
    for (const Case& c : cases) {
        // The three conditions print as digits run together, so 110 means flagged, with parameters
        // and without a date.
        SCOPED_TRACE(testing::Message() << int(c.version) << " " << c.orderType << " " << c.terminated
                                        << c.hasParams << c.dateFilled);
        EXPECT_EQ(Order18ContentPasses(c.version, QString::fromLatin1(c.orderType), c.terminated, c.hasParams,
                                       c.dateFilled),
                  c.passes);
    }
    EXPECT_EQ(Order18ContentMessage(V2),
              QStringLiteral("Должно быть заполнено либо поле «Прекращение обязательства», либо хотя бы одно из "
                             "полей «Ставка РЕПО», «Трешхолд в процентах», «Код корзины»"));
    // The V3 text is held by its ending and the V4 text by its beginning, while the V2 text above
    // is compared whole. The rest of these two messages can change without failing here.
    EXPECT_TRUE(Order18ContentMessage(V3).endsWith(QStringLiteral("блок \"Обязательства по ценным бумагам\"")));
    EXPECT_TRUE(Order18ContentMessage(V4).startsWith(QStringLiteral(
        "Должно быть заполнено поле \"Прекращение обязательства\" или поле \"Дата исполнения обязательства\"")));
}

TEST(Order18RulesTest, FixedAndFloatingRatesExcludeEachOtherAndTheReferenceOpensTheParametersOf1854)
{
    struct Case
    {
        TOrder18Version version;
        bool exposure, repo, base, spread;
        // Rows name just the checks they expect to be set; the others keep their defaults. C++
        // requires designated initialisers in the order of declaration, so reordering the members
        // of the structure breaks these rows.
        TOrder18RateChecks expected;
    };
    const Case cases[] = {
        {V4, false, false, false, false, {}},
        {V4, false, true, false, false, {.indicatorDisabled = true, .spreadDisabled = true}},
        {V4, false, false, true, false, {.repoDisabled = true}},
        {V4, false, false, false, true, {.repoDisabled = true}},
        // 1854_2 without a reference: the date asked for, every parameter closed.
        {V1854, false, false, false, false,
         {.dateRequired = true, .repoDisabled = true, .indicatorDisabled = true, .spreadDisabled = true,
          .thresholdDisabled = true, .basketDisabled = true}},
        // A reference opens them all.
        {V1854, true, false, false, false, {}},
        {V1854, true, true, false, false, {.indicatorDisabled = true, .spreadDisabled = true}},
        {V1854, true, false, false, true, {.repoDisabled = true}},
        // The earlier versions have no rate rules.
        {V2, false, true, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.version) << " " << c.exposure << c.repo << c.base << c.spread);
        // The checks are compared one by one so that a failure names the field. A field added to
        // the structure needs its own line here, or a wrong value in it goes unnoticed.
        const TOrder18RateChecks got = Order18RateChecks(c.version, c.exposure, c.repo, c.base, c.spread);
        EXPECT_EQ(got.dateRequired, c.expected.dateRequired);
        EXPECT_EQ(got.repoDisabled, c.expected.repoDisabled);
        EXPECT_EQ(got.indicatorDisabled, c.expected.indicatorDisabled);
        EXPECT_EQ(got.spreadDisabled, c.expected.spreadDisabled);
        EXPECT_EQ(got.thresholdDisabled, c.expected.thresholdDisabled);
        EXPECT_EQ(got.basketDisabled, c.expected.basketDisabled);
    }
}

TEST(Order18RulesTest, PartiesAreComparedWithoutCaseAndCodesByTheirCharacterSets)
{
    EXPECT_TRUE(Order18PartiesEqual(QStringLiteral("Dep1"), QStringLiteral("DEP1")));
    EXPECT_FALSE(Order18PartiesEqual(QStringLiteral("DEP1"), QString()));
    // Two empty parties do not count as equal, so a pair of blank fields is not taken for the same
    // party on both sides.
    EXPECT_FALSE(Order18PartiesEqual(QString(), QString()));
    EXPECT_FALSE(Order18PartiesEqual(QStringLiteral("DEP1"), QStringLiteral("DEP2")));

    // The wide set takes a space and punctuation but no Cyrillic. The basket set takes an
    // underscore, a hyphen and a slash but no space, and the code set refuses small letters: GS01
    // passes, gs01 does not.
    EXPECT_TRUE(Order18TextAllowed(QStringLiteral("A b.(1)/'+:?"), kOrder18WideChars));
    EXPECT_FALSE(Order18TextAllowed(QStringLiteral("Депонент"), kOrder18WideChars));
    EXPECT_TRUE(Order18TextAllowed(QStringLiteral("Bask_1-2/x"), kOrder18BasketChars));
    EXPECT_FALSE(Order18TextAllowed(QStringLiteral("Bask 1"), kOrder18BasketChars));
    EXPECT_TRUE(Order18TextAllowed(QStringLiteral("GS01"), kOrder18CodeChars));
    EXPECT_FALSE(Order18TextAllowed(QStringLiteral("gs01"), kOrder18CodeChars));
    EXPECT_EQ(Order18InvalidCharsMessage(QStringLiteral("Код корзины")),
              QStringLiteral("В поле \"Код корзины\" указаны недопустимые символы"));

    // The number is written with a decimal comma, so the rule has to read that form as well. Zero
    // and an empty value are not negative.
    EXPECT_TRUE(Order18Negative(QStringLiteral("-0,5")));
    EXPECT_FALSE(Order18Negative(QStringLiteral("0")));
    EXPECT_FALSE(Order18Negative(QString()));
}

TEST(Order18RulesTest, TheFirstVersionsFlagAndDateLockEachOther)
{
    // The first argument is the flag and the second the filled date. Whichever is given closes the
    // other, and with neither given the date stays open, so the user can begin with either.
    EXPECT_TRUE(Order18TerminationLock(true, false).dateDisabled);
    EXPECT_FALSE(Order18TerminationLock(true, false).flagLocked);
    EXPECT_TRUE(Order18TerminationLock(false, true).flagLocked);
    EXPECT_FALSE(Order18TerminationLock(false, false).dateDisabled);
}

TEST(Order18RulesTest, EachSidesAccountSectionAndIdentifierConstrainEachOther)
{
    // 18par_2.
    const TOrder18SideChecks identifierAlone = Order18MarkingSideChecks(false, true);
    // The arguments are the account and the identifier, in that order. An identifier given alone
    // closes the account and the section but stays open itself, otherwise the user could not clear
    // it again.
    EXPECT_TRUE(identifierAlone.accountDisabled && identifierAlone.sectionDisabled);
    EXPECT_FALSE(identifierAlone.identifierDisabled);
    const TOrder18SideChecks accountAlone = Order18MarkingSideChecks(true, false);
    EXPECT_TRUE(accountAlone.identifierDisabled);
    EXPECT_FALSE(accountAlone.accountDisabled || accountAlone.sectionDisabled);
    // 18Z_1: a section asks for the account, an account for the section.
    EXPECT_TRUE(Order18ObligationSideChecks(false, true).accountRequired);
    EXPECT_TRUE(Order18ObligationSideChecks(true, false).sectionRequired);
    EXPECT_FALSE(Order18ObligationSideChecks(false, false).accountRequired);
    // 18z_2: no account closes the section; the identifier closes both.
    const TOrder18SideChecks none = Order18IdentifierSideChecks(false, false);
    // With nothing filled the section waits for an account, while the account and the identifier
    // remain open as the two ways to begin.
    EXPECT_TRUE(none.sectionDisabled);
    EXPECT_FALSE(none.identifierDisabled || none.accountDisabled);
    // When both are already filled, each closes the other, and the section is closed along with
    // them. An account without an identifier leaves the section open, as the last line of this
    // group shows.
    const TOrder18SideChecks both = Order18IdentifierSideChecks(true, true);
    EXPECT_TRUE(both.identifierDisabled && both.accountDisabled && both.sectionDisabled);
    EXPECT_FALSE(Order18IdentifierSideChecks(true, false).sectionDisabled);

    // A pair is incomplete when one half is filled and the other empty; two empty halves are in
    // order.
    EXPECT_TRUE(Order18PairIncomplete(QStringLiteral("MS0000000011"), QString()));
    EXPECT_FALSE(Order18PairIncomplete(QString(), QString()));
    EXPECT_EQ(Order18PairMessage(QStringLiteral("Счет депо для вывода"), QStringLiteral("Раздел счета депо для вывода")),
              QStringLiteral("Поля \"Счет депо для вывода\" и \"Раздел счета депо для вывода\" должны быть "
                             "одновременно заполнены, либо одновременно пустые"));
    EXPECT_EQ(Order18SideCaption(true, QStringLiteral("Счет депо:")),
              QStringLiteral("Сторона по обязательству: Счет депо:"));
    EXPECT_EQ(Order18SideCaption(false, QStringLiteral("Счет депо:")),
              QStringLiteral("Контрагент по обязательству: Счет депо:"));
}
