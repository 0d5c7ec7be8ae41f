// The rules of order 93 over plain values: the account types with their
// Cyrillic А, the lookups with their codes bound, a date value shown as the
// user reads it, the checks of one parameter line in each format, and the
// walk that stops at the first failing line.
#include "pages/orders-accounts/Order93Rules.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

// The code D'1 must appear among the bound values and in the caption but not in the SQL text. With
// an empty depositor both the condition and the value are gone, so the number of values always
// fits the placeholders.
TEST(Order93RulesTest, TheAccountLookupBindsTheDepositorOverThePartsTypeList)
{
    const QStringList& types = Order93AccountTypes();
    // Asserted, not expected, so that reading index 10 below stays within the list.
    ASSERT_EQ(types.size(), 22);
    // The Cyrillic letter U+0410 looks just like the Latin A, U+0041, but compares as different.
    // Retyping it in the other alphabet would silently drop that account type from the lookup.
    EXPECT_EQ(types.at(10), QString(QChar(0x0410))) << "the eleventh is the Cyrillic capital А";
    const TOrder93Lookup withDepositor = Order93AccountLookup(QStringLiteral("D'1"));
    EXPECT_TRUE(withDepositor.sql.contains(QStringLiteral("person_code = :p0")));
    EXPECT_TRUE(withDepositor.sql.contains(QStringLiteral("'BR')")));
    EXPECT_FALSE(withDepositor.sql.contains(QStringLiteral("D'1")));
    EXPECT_EQ(withDepositor.values, std::vector<QVariant>{QStringLiteral("D'1")});
    EXPECT_EQ(withDepositor.caption, QStringLiteral("Счета депонента D'1"));
    const TOrder93Lookup without = Order93AccountLookup(QString());
    EXPECT_FALSE(without.sql.contains(QStringLiteral(":p0")));
    EXPECT_TRUE(without.values.empty());
    // The caption is the fixed text plus the code, so with no depositor it ends in a space.
    EXPECT_EQ(without.caption, QStringLiteral("Счета депонента "));
    EXPECT_TRUE(Order93DepositorOfAccountSql().contains(QStringLiteral("account_code = :p0")));
    EXPECT_TRUE(Order93SectionLookupL(QStringLiteral("D"), QStringLiteral("A")).sql.contains(QStringLiteral("'L'")));
    // An empty depositor is left out of the condition and the account alone is bound; with both
    // given there are two values.
    EXPECT_EQ(Order93SectionLookupOfAccount(QString(), QStringLiteral("A")).values.size(), 1u);
    EXPECT_EQ(Order93SectionLookupOfAccount(QStringLiteral("D"), QStringLiteral("A")).values.size(), 2u);
}

// Type "2" alone converts the value: 2024-03-01 turns into 01.03.2024, while under type "1" the
// same text stays as it is. An empty value stays empty, and text that is no date comes back
// unchanged, so nothing the user stored disappears from the list.
TEST(Order93RulesTest, ADateParameterIsShownAsTheUserReadsItAndOtherValuesAsStored)
{
    EXPECT_EQ(Order93ShownValue(QStringLiteral("2"), QStringLiteral("2024-03-01")), QStringLiteral("01.03.2024"));
    EXPECT_EQ(Order93ShownValue(QStringLiteral("1"), QStringLiteral("2024-03-01")), QStringLiteral("2024-03-01"));
    EXPECT_EQ(Order93ShownValue(QStringLiteral("2"), QString()), QString());
    EXPECT_EQ(Order93ShownValue(QStringLiteral("2"), QStringLiteral("не дата")), QStringLiteral("не дата"));
}

// The facts a page would look up are filled in by hand, so each case needs no database. The texts
// are compared in order, which fixes the order of the checks as well.
TEST(Order93RulesTest, EachLineIsCheckedWithItsFormatsTexts)
{
    const QString codeRequired = QStringLiteral("Обязательное поле \"Код параметра\" должно быть заполнено");
    const QString valueRequired =
        QStringLiteral("Для параметра «Адрес» поле «Новое значение параметра» должно быть заполнено");
    const QString outside =
        QStringLiteral("В поле «Новое значение параметра» указано значение, не соответствующее справочнику");
    const QString accountType = QStringLiteral("Тип счета депо \"MS1\" недопустим для изменения 93 операцией");
    const QString intermediary =
        QStringLiteral("Для параметра \"Адрес\" нет такого посредника \"X1\" в справочнике «Посредников»");
    const QString object =
        QStringLiteral("Данный параметр \"P_US_INTERMED - Адрес\" не допустим для данного сочетания \"Счёт депо\" и \"Раздел\"");
    TOrder93LineFacts known;
    known.paramFound = true;
    known.paramName = QStringLiteral("Адрес");
    TOrder93LineFacts required = known;
    required.required = true;
    // A value is held against the list only when there is one: "C" fails against A and B, while
    // the first case passes "v" with an empty list.
    TOrder93LineFacts listed = known;
    listed.values = {QStringLiteral("A"), QStringLiteral("B")};
    // All three facts are turned false at once. The third format then gives three texts in a fixed
    // order, and the second format gives none from the very same facts.
    TOrder93LineFacts third = known;
    third.accountTypeAllowed = false;
    third.intermediaryKnown = false;
    third.admittedForObject = false;
    struct Case
    {
        TOrder93Line line;
        TOrder93LineFacts facts;
        bool thirdFormat;
        QStringList texts;
    };
    const Case cases[] = {
        {{QStringLiteral("MS1"), {}, QStringLiteral("P"), QStringLiteral("v")}, known, false, {}},
        {{QStringLiteral("MS1"), {}, {}, QStringLiteral("v")}, TOrder93LineFacts{}, false, {codeRequired}},
        {{QStringLiteral("MS1"), {}, QStringLiteral("P"), {}}, required, false, {valueRequired}},
        {{QStringLiteral("MS1"), {}, QStringLiteral("P"), QStringLiteral("C")}, listed, false, {outside}},
        {{QStringLiteral("MS1"), {}, QStringLiteral("P"), QStringLiteral("B")}, listed, false, {}},
        // The third format's facts are not weighed in the second.
        {{QStringLiteral("MS1"), {}, QStringLiteral("P_US_INTERMED"), QStringLiteral("X1")}, third, false, {}},
        {{QStringLiteral("MS1"), {}, QStringLiteral("P_US_INTERMED"), QStringLiteral("X1")},
         third,
         true,
         {accountType, intermediary, object}},
        // Without an account the account type is not weighed, nor the intermediary of another parameter.
        {{{}, {}, QStringLiteral("P_US_INTERMED"), QStringLiteral("X1")}, third, true, {intermediary, object}},
    };
    for (const Case& c : cases) {
        QStringList texts;
        for (const TOrder93LineError& error : Order93LineErrors(c.line, c.facts, c.thirdFormat))
            texts << error.text;
        EXPECT_EQ(texts, c.texts) << c.line.code.toStdString() << "/" << c.line.value.toStdString();
    }
}

// The walk takes the number of lines and a function that returns the errors of one line. It
// answers with the index of the first line whose list is not empty, or -1.
TEST(Order93RulesTest, TheWalkStopsAtTheFirstFailingLine)
{
    QList<int> asked;
    // Builds such a function from a list of flags. It notes each index it is asked for in the
    // shared list, which shows how far the walk went; the flags are copied so that the returned
    // function does not depend on the argument.
    const auto errorsOf = [&](const std::vector<bool>& fails) {
        return [&asked, fails](int i) {
            asked << i;
            return fails[size_t(i)] ? std::vector<int>{1} : std::vector<int>{};
        };
    };
    EXPECT_EQ(Order93FirstFailingLine(4, errorsOf({false, true, true, false})), 1);
    EXPECT_EQ(asked, (QList<int>{0, 1})) << "the lines after the failing one are not checked";
    asked.clear();
    EXPECT_EQ(Order93FirstFailingLine(2, errorsOf({false, false})), -1);
    // With no lines the function must not be called at all, since the list of flags is empty and
    // has no element 0 to read.
    EXPECT_EQ(Order93FirstFailingLine(0, errorsOf({})), -1);
    // Both conditions are needed: a filled section and the flag set. Either one alone is no error.
    EXPECT_TRUE(Order93SectionOnNonLAccount(QStringLiteral("00000000000000001"), true));
    EXPECT_FALSE(Order93SectionOnNonLAccount(QString(), true));
    EXPECT_FALSE(Order93SectionOnNonLAccount(QStringLiteral("00000000000000001"), false));
    // A section made of a single space counts as missing, so the questionnaire rule still fails.
    EXPECT_TRUE(Order93QuestionnaireWithoutSection(true, QStringLiteral(" ")));
    EXPECT_FALSE(Order93QuestionnaireWithoutSection(true, QStringLiteral("00000000000000001")));
    EXPECT_FALSE(Order93QuestionnaireWithoutSection(false, QString()));
}
