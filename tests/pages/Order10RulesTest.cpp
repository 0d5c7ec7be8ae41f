// The rules of the transfer pages over plain values: the depositor
// dictionary by receiver, the final parties a foreign depository's section
// asks for, and a section identifier against an account with its section.
#include "pages/orders-accounts/Order10Rules.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

TEST(Order10RulesTest, TheDepositoryAsReceiverOffersEntrustingPartiesAndNoInitiatorDefaults)
{
    const TOrder10DepositorSource own = Order10DepositorSource(QStringLiteral("KVB000000000"));
    EXPECT_EQ(own.view, QStringLiteral("q_contrag"));
    EXPECT_EQ(own.caption, QStringLiteral("Код депонента (Доверители)"));
    EXPECT_FALSE(own.initiatorDefaults);
    for (const char* receiver : {"DEP000000001", "", "kvb000000000"}) {
        const TOrder10DepositorSource other = Order10DepositorSource(QString::fromLatin1(receiver));
        EXPECT_EQ(other.view, QStringLiteral("q_clients")) << receiver;
        EXPECT_EQ(other.caption, QStringLiteral("Код депонента (Клиенты и инвесторы)")) << receiver;
        EXPECT_TRUE(other.initiatorDefaults) << receiver;
    }
}

TEST(Order10RulesTest, AForeignDepositorySectionOnTheTargetRequiresEveryFinalPartyFieldOnTheSourceOnlyTheName)
{
    const QString all = QStringLiteral("decu_acc decu_bic decu_name sell_acc sell_bic sell_name recu_acc recu_bic "
                                       "recu_name buyr_acc buyr_bic buyr_name");
    struct Case
    {
        const char* source;
        const char* target;
        QString required;
    };
    const Case cases[] = {
        {"", "", QString()},
        {"NR0000000000000AB", "NR0000000000000AB", QString()},
        {"DR0000000000000AB", "", QStringLiteral("buyr_name")},
        {"DR0000000000000AB", "NR0000000000000AB", QStringLiteral("buyr_name")},
        {"", "DR0000000000000AB", all},
        {"DR0000000000000AB", "DR0000000000000AB", all},
        // Only the first two characters count, in capitals.
        {"dr0000000000000AB", "XDR000000000000AB", QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RequiredFinalPartyColumns(QString::fromLatin1(c.source), QString::fromLatin1(c.target))
                      .join(QLatin1Char(' ')),
                  c.required)
            << c.source << " / " << c.target;
}

TEST(Order10RulesTest, EachBlocksBicAndNameExcludeEachOtherWithoutWipingABlockHoldingBoth)
{
    // Texts in the order decu, sell, recu, buyr; each account, BIC, name.
    struct Case
    {
        QStringList texts;
        QString disabled;
    };
    const Case cases[] = {
        {{}, QString()},
        {{"", "DEPOBIC", ""}, QStringLiteral("decu_name")},
        {{"", "", "Депозитарий"}, QStringLiteral("decu_bic")},
        {{"ACC", "", "", "", "", "Продавец", "", "RECUBIC", "", "", "", ""},
         QStringLiteral("sell_bic recu_name")},
        {{"", "", "", "", "", "", "", "", "", "", "BUYRBIC", ""}, QStringLiteral("buyr_name")},
        // Both filled: neither disabled, so marking does not empty them.
        {{"", "DEPOBIC", "Депозитарий", "", "", "", "", "", "", "", "BUYRBIC", "Покупатель"}, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExcludedFinalPartyColumns(c.texts).join(QLatin1Char(' ')), c.disabled) << c.texts.join(QLatin1Char(',')).toStdString();
}

TEST(Order10RulesTest, APartyBlockIsOwedOnlyWhenItsDepositoryIsFilled)
{
    struct Case
    {
        TFinalPartySide side;
        bool blockMissing;
        bool bicOrNameMissing;
    };
    const QString a = QStringLiteral("40701");
    const QString b = QStringLiteral("BIC");
    const QString n = QStringLiteral("Имя");
    const Case cases[] = {
        {{}, false, false},
        // The depository filled, the party not: the party's block is owed.
        {{a, b, {}, {}, {}, {}}, true, false},
        {{a, {}, n, {}, {}, {}}, true, false},
        // The party filled, the depository not: nothing owed.
        {{{}, {}, {}, a, b, {}}, false, false},
        // A depository with an account alone is not filled.
        {{a, {}, {}, {}, {}, {}}, false, false},
        // The party's account alone: the depository's block makes it owed, the account wants a BIC or a name.
        {{a, b, n, a, {}, {}}, true, true},
        {{{}, {}, {}, a, {}, {}}, false, true},
        {{a, b, n, a, {}, n}, false, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TFinalPartyFaults faults = FinalPartySideFaults(cases[i].side);
        EXPECT_EQ(faults.partyBlockMissing, cases[i].blockMissing) << i;
        EXPECT_EQ(faults.bicOrNameMissing, cases[i].bicOrNameMissing) << i;
    }
    EXPECT_EQ(FinalPartyBlockMessage(QStringLiteral("Отправитель")),
              QStringLiteral("Поля подблока \"Отправитель\" должны быть заполнены"));
    EXPECT_EQ(FinalPartyBicOrNameMessage(QStringLiteral("Получатель")),
              QStringLiteral("При заполнении поля «Номер счета» в блоке \"Получатель\" обязательно должно быть "
                             "заполнено либо поле «BIC», либо поле «Наименование»"));
}

TEST(Order10RulesTest, AnIdentifierStandsForAccountAndSection)
{
    struct Case
    {
        bool account, identifier;
        bool identifierDisabled, sectionRequired, sectionDisabled, accountDisabled;
    };
    const Case cases[] = {
        {false, false, false, false, true, false},
        {true, false, true, true, false, false},
        {false, true, false, false, true, true},
        // Both (a stored row): nothing disabled, which would empty them.
        {true, true, false, true, false, false},
    };
    for (const Case& c : cases) {
        const TSectionSideRules rules = SectionSideRules(c.account, c.identifier);
        EXPECT_EQ(rules.identifierDisabled, c.identifierDisabled) << c.account << c.identifier;
        EXPECT_EQ(rules.sectionRequired, c.sectionRequired) << c.account << c.identifier;
        EXPECT_EQ(rules.sectionDisabled, c.sectionDisabled) << c.account << c.identifier;
        EXPECT_EQ(rules.accountDisabled, c.accountDisabled) << c.account << c.identifier;
    }
}
