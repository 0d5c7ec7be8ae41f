// The rules of an owner's bank requisites that need no window: which
// bindings make an account taken, the participants' requisites offered for
// copying and the texts of the choices.
#include "directories/items/BankPropRules.h"

#include <gtest/gtest.h>

namespace {

TEST(BankPropRulesTest, AnAccountIsTakenOnlyByAnotherBindingToRequisitesOfTheSameCurrency)
{
    // Requisites 1 and 2 are rouble ones (no currency, "RUB"), 3 is in dollars;
    // 9 belongs to another owner.
    const std::vector<TBankPropKindRow> props{{1, QString()}, {2, QStringLiteral(" rub ")}, {3, QStringLiteral("USD")}};
    const std::vector<TBankPropBindingRow> bindings{
        {10, 1, QStringLiteral("01"), QStringLiteral("A-1")},
        {11, 3, QStringLiteral("03"), QStringLiteral("A-3")},
        {12, 9, QStringLiteral("01"), QStringLiteral("A-9")},
    };
    struct Case
    {
        const char* what;
        const char* code;
        const char* type;
        const char* currency;
        // The id of a binding to leave out, so that the one being edited does not count as its own
        // competitor: with 10 left out, A-1 is free. No binding has -1, so that value leaves none
        // out.
        int ignored;
        bool bound;
    } cases[] = {
        {"bound to rouble requisites, asked for roubles", "A-1", "01", "", -1, true},
        {"the same, asked for RUB with blanks", " A-1 ", "01", "RUB", -1, true},
        {"bound to rouble requisites, asked for a currency", "A-1", "01", "EUR", -1, false},
        {"the binding asked about is its own", "A-1", "01", "", 10, false},
        {"another type of the same number", "A-1", "03", "", -1, false},
        {"a type differing in case only", "A-3", "03", "usd", -1, true},
        {"bound to currency requisites, asked for roubles", "A-3", "03", "", -1, false},
        {"bound to dollar requisites, asked for euros", "A-3", "03", "EUR", -1, false},
        {"bound to requisites of another owner", "A-9", "01", "", -1, false},
        {"never bound", "A-2", "01", "", -1, false},
    };
    // Number, type and currency must all agree. Blanks around the number and the case of the
    // currency do not matter: " A-1 " is found as A-1, and "usd" matches "USD".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AccountBoundToOtherBankProp(props, bindings, QString::fromUtf8(c.code), QString::fromUtf8(c.type),
                                              QString::fromUtf8(c.currency), c.ignored),
                  c.bound);
    }
}

TEST(BankPropRulesTest, TheParticipantsRequisitesAreThoseOfTheKindOwnCodeAndCurrencyWithQuotesKeptInTheirLiterals)
{
    const QString head = QStringLiteral(
        "select bp.proper_cod, bp.prop_curr as bank_prop_type, * from trzt_contragents as tc inner join bank_props as "
        "bp ON (tc.trzt_contragent_id = bp.person_id and bp.person_type = 'DO') where ");
    // For roubles the currency passed is ignored, and an empty own code drops the condition on
    // person_code. The trailing blank is part of the expected text.
    EXPECT_EQ(SettlementRequisitesSql(bptRuble, QString(), QStringLiteral("USD")), head + QStringLiteral("prop_curr = 'R' "));
    // The apostrophe is doubled inside the literal, so D'ART becomes 'D''ART' and the statement
    // stays whole.
    EXPECT_EQ(SettlementRequisitesSql(bptCurrency, QStringLiteral("D'ART"), QStringLiteral("USD")),
              head + QStringLiteral("prop_curr = 'C' and tc.person_code = 'D''ART' and currency_c = 'USD' "));
    // Without a currency the condition on currency_c is left out, so requisites in all currencies
    // are offered, as the second caption below says.
    EXPECT_EQ(SettlementRequisitesSql(bptCurrency, QStringLiteral("DEP1"), QString()),
              head + QStringLiteral("prop_curr = 'C' and tc.person_code = 'DEP1' "));

    EXPECT_EQ(SettlementRequisitesCaption(QStringLiteral("USD")),
              QStringLiteral("Участники расчетов. Платежные реквизиты (USD)"));
    EXPECT_EQ(SettlementRequisitesCaption(QString()),
              QStringLiteral("Участники расчетов. Платежные реквизиты (все валюты)"));
}

TEST(BankPropRulesTest, OnlyTypeCIsEditedAsCurrencyRequisitesAndATypeWithoutANameIsOfferedByItsCode)
{
    EXPECT_EQ(BankPropEditorKind(QStringLiteral("C")), bptCurrency);
    // The whole code is compared, not its first letter, so "CL" gets the rouble editor just as an
    // empty or unknown type does.
    for (const char* type : {"R", "", "CL", "D"})
        EXPECT_EQ(BankPropEditorKind(QString::fromUtf8(type)), bptRuble) << type;

    EXPECT_EQ(AccountTypeChoiceText(QStringLiteral("01"), QStringLiteral("Владельца")), QStringLiteral("01 - Владельца"));
    // Without a name the separator is dropped too, so the choice reads "09" and not "09 - ".
    EXPECT_EQ(AccountTypeChoiceText(QStringLiteral("09"), QString()), QStringLiteral("09"));
}

} // namespace
