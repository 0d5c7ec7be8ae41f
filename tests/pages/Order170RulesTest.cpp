// The counterparty transfer pages' rules over plain values: the depositors a
// new order takes by its type, the questionnaire and its form variant, the
// money accounts by currency, the single instruction of 16/3, the section
// identifiers' side checks and what each page identifier weighs.
#include "pages/orders-accounts/Order170Pages.h"
#include "pages/orders-accounts/Order170Rules.h"

#include <gtest/gtest.h>

namespace {

// Sender and receiver are decided separately for the initiator and for the counterparty. No row
// fills the same side from both, so the order in which a caller applies the two answers does not
// matter for these types.
TEST(Order170RulesTest, TheDepositorsANewOrderTakesFollowItsType)
{
    struct Case
    {
        const char* type;
        bool initiatorSender, initiatorReceiver, counterpartySender, counterpartyReceiver;
        bool questionnaire;
    };
    // A type may mix its sources: 17/30 takes the receiver from the initiator and the sender from
    // the counterparty. 17/6 and 17/7 fill the receiver only and leave the sender open. The
    // questionnaire does not follow from the sides: 17/0 and 17/2 take the same depositors, yet
    // only 17/0 carries it. A type outside the family and an empty type get nothing.
    const Case cases[] = {
        {"17/0", true, true, false, false, true},   {"17/1", false, false, true, true, true},
        {"17/2", true, true, false, false, false},  {"17/3", false, false, true, true, false},
        {"17/6", false, true, false, false, true},  {"17/7", false, false, false, true, true},
        {"17/20", true, true, false, false, false}, {"17/30", false, true, true, false, false},
        {"16/2", false, false, false, false, false}, {"", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const QString type = QString::fromLatin1(c.type);
        EXPECT_EQ(Order170InitiatorDefaults(type).sender, c.initiatorSender);
        EXPECT_EQ(Order170InitiatorDefaults(type).receiver, c.initiatorReceiver);
        EXPECT_EQ(Order170CounterpartyDefaults(type).sender, c.counterpartySender);
        EXPECT_EQ(Order170CounterpartyDefaults(type).receiver, c.counterpartyReceiver);
        EXPECT_EQ(Order170CarriesQuestionnaire(type), c.questionnaire);
    }
}

TEST(Order170RulesTest, TheQuestionnaireFollowsASectionOfType37AndBringsTheFormVariantIntoLine)
{
    EXPECT_TRUE(Order170SectionCarriesQuestionnaire(QStringLiteral("37000000000000001")));
    // The type is read at the start of the section code; the same digits further in do not count.
    EXPECT_FALSE(Order170SectionCarriesQuestionnaire(QStringLiteral("00370000000000001")));
    EXPECT_FALSE(Order170SectionCarriesQuestionnaire(QString()));
    struct Case
    {
        bool questionnaire;
        const char* current;
        const char* wanted;
    };
    // Variant "3" survives in both directions. Otherwise the questionnaire decides alone: with it
    // an empty value or "1" becomes "2", without it an empty value or "2" becomes "1". A value
    // already in line is returned unchanged, so the rule can be applied repeatedly.
    const Case cases[] = {
        {true, "", "2"}, {true, "1", "2"}, {true, "2", "2"}, {true, "3", "3"},
        {false, "", "1"}, {false, "2", "1"}, {false, "1", "1"}, {false, "3", "3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Order170RepForm(c.questionnaire, QString::fromLatin1(c.current)), QString::fromLatin1(c.wanted))
            << c.questionnaire << " " << c.current;
    // The list is ordered by version before order type: the fifth entry is already 170_2, not a
    // later version of the first four. A new page has to keep to that sequence, as its position is
    // checked here.
    EXPECT_EQ(DealQuestionnaireSiblings().size(), 16);
    EXPECT_EQ(DealQuestionnaireSiblings().first(), QStringLiteral("170_1"));
    EXPECT_EQ(DealQuestionnaireSiblings().at(4), QStringLiteral("170_2"));
    EXPECT_EQ(DealQuestionnaireSiblings().last(), QStringLiteral("177_4"));
}

TEST(Order170RulesTest, OnlyRoublesHaveTheirMoneyAccountsChecked)
{
    EXPECT_TRUE(Order170MoneyAccountsChecked(QStringLiteral("RUB")));
    EXPECT_FALSE(Order170MoneyAccountsChecked(QStringLiteral("USD")));
    // An order whose currency is not chosen yet is treated like a foreign one, so its accounts go
    // unchecked.
    EXPECT_FALSE(Order170MoneyAccountsChecked(QString()));
}

TEST(Order170RulesTest, TheSingleInstructionMarksItsPurposeAndListsWhatItLacks)
{
    // An empty text becomes the bare mark. Otherwise the ends are trimmed and the mark is put in
    // front without a space, unless the text already holds NZP somewhere, in which case it comes
    // back as it was. Running the rule twice therefore adds no second mark.
    EXPECT_EQ(Order163NzpAddInfo(QString()), QStringLiteral("/NZP"));
    EXPECT_EQ(Order163NzpAddInfo(QStringLiteral("  оплата по договору ")), QStringLiteral("/NZPоплата по договору"));
    EXPECT_EQ(Order163NzpAddInfo(QStringLiteral("/NZP оплата")), QStringLiteral("/NZP оплата"));
    EXPECT_EQ(Order163NzpAddInfo(QStringLiteral("оплата NZP")), QStringLiteral("оплата NZP"));

    // A single digit is enough, and a hyphen further forward does no harm.
    for (const char* valid : {"12-001", "7", "2026-015"})
        EXPECT_TRUE(Order163OutgoingNumberTailValid(QString::fromLatin1(valid))) << valid;
    // Zeros closing the number refuse "12000" and "000", while "12-001" above passes. A letter or
    // a slash close to the end is refused too.
    for (const char* invalid : {"12000", "12A01", "2026/15", "000"})
        EXPECT_FALSE(Order163OutgoingNumberTailValid(QString::fromLatin1(invalid))) << invalid;

    // From 1 to 12 December is 11 days, one over the limit, so currency, period and number fail
    // together. The purpose already holds the mark and adds no fault of its own.
    TOrder163Instruction instruction;
    instruction.currency = QStringLiteral("USD");
    instruction.hasRegistration = true;
    instruction.created = QDate(2026, 12, 1);
    instruction.expires = QDate(2026, 12, 12);
    instruction.outgoingNumber = QStringLiteral("16-000");
    instruction.addInfo = QStringLiteral("/NZP оплата");
    // Vectors compare element by element, so this fixes the order in which the faults are reported
    // as well as their set.
    const std::vector<TOrder163Fault> three{TOrder163Fault::Currency, TOrder163Fault::Period,
                                            TOrder163Fault::OutgoingNumber};
    EXPECT_EQ(Order163InstructionFaults(instruction), three);
    // The message takes its dates from the instruction, the expiry first and the creation second,
    // both as day.month.year.
    EXPECT_EQ(Order163FaultMessage(TOrder163Fault::Period, instruction),
              QStringLiteral("Для исполнения поручения на основании единой инструкции разница между датой окончания "
                             "исполнения поручения 12.12.2026 и датой формирования поручения 01.12.2026 не должна "
                             "превышать 10 дней"));
    // Ten days, roubles and a number of digits pass; without a registration page only the page's own fields count.
    instruction.currency = QStringLiteral("RUB");
    // One day earlier makes exactly 10 days, which is still allowed.
    instruction.expires = QDate(2026, 12, 11);
    instruction.outgoingNumber = QStringLiteral("16-001");
    EXPECT_TRUE(Order163InstructionFaults(instruction).empty());
    instruction.addInfo.clear();
    instruction.hasRegistration = false;
    // This number would be refused with a registration page; its absence from the result shows
    // that the number is then not looked at.
    instruction.outgoingNumber = QStringLiteral("000");
    // An empty purpose raises both faults, since it also lacks the mark; the second is not held
    // back by the first.
    const std::vector<TOrder163Fault> purpose{TOrder163Fault::AddInfoEmpty, TOrder163Fault::AddInfoWithoutNzp};
    EXPECT_EQ(Order163InstructionFaults(instruction), purpose);
}

TEST(Order170RulesTest, ASidesIdentifierAccountAndSectionConstrainEachOther)
{
    struct Case
    {
        bool account, identifier, sectionRequired, accountLength;
        // A row names only the flags it expects to be set; the ones left out keep their defaults.
        TOrder170SideChecks expected;
    };
    // With an account alone the identifier is closed and the section is held to its length, while
    // the account's length and the section's being required come in only if the caller asks, as
    // the second row shows. With neither filled the section is closed and both requests are
    // dropped, so a closed field is never demanded. With an identifier alone the account is closed
    // as well.
    const Case cases[] = {
        {true, false, true, true, {.identifierDisabled = true, .accountLength = true, .sectionLength = true,
                                   .sectionRequired = true}},
        {true, false, false, false, {.identifierDisabled = true, .sectionLength = true}},
        {false, false, true, true, {.sectionDisabled = true}},
        {false, true, true, true, {.sectionDisabled = true, .accountDisabled = true}},
        // A stored row holding both disables neither, so that nothing is emptied unseen.
        {true, true, true, true, {.accountLength = true, .sectionLength = true, .sectionRequired = true}},
    };
    for (const Case& c : cases) {
        const TOrder170SideChecks got = Order170SideChecks(c.account, c.identifier, c.sectionRequired, c.accountLength);
        SCOPED_TRACE(testing::Message() << c.account << c.identifier << c.sectionRequired << c.accountLength);
        // The flags are compared one at a time so that a failure tells which of them differs; the
        // four digits in the trace give the row's inputs.
        EXPECT_EQ(got.identifierDisabled, c.expected.identifierDisabled);
        EXPECT_EQ(got.accountLength, c.expected.accountLength);
        EXPECT_EQ(got.sectionLength, c.expected.sectionLength);
        EXPECT_EQ(got.sectionRequired, c.expected.sectionRequired);
        EXPECT_EQ(got.sectionDisabled, c.expected.sectionDisabled);
        EXPECT_EQ(got.accountDisabled, c.expected.accountDisabled);
    }
    // Latin letters, digits and this punctuation pass. A space inside the code or Cyrillic letters
    // refuse the text.
    EXPECT_TRUE(Order170TextAllowed(QStringLiteral("MS0000000011(a-z).,+:?")));
    EXPECT_FALSE(Order170TextAllowed(QStringLiteral("MS 0000000011")));
    EXPECT_FALSE(Order170TextAllowed(QStringLiteral("Счет")));
}

TEST(Order170RulesTest, EachPageIdentifierTellsWhatItsVersionWeighs)
{
    struct Case
    {
        const char* id;
        TOrder170Kind::TQuestionnaire questionnaire;
        bool securities, oneIssue, settlementBics, amountWithCurrency, identifiers, debitSideRequired;
    };
    using K = TOrder170Kind;
    // The features do not simply pile up with the version: one issue holds in 162_4 and is gone in
    // 162_6. Nor do the two orders move in step, as the settlement BICs come with 163_6 but only
    // with 162_7. Identifiers reach 162_8 and 163_7, yet only the former requires the debit side.
    // When a version is added, each flag needs its own decision.
    const Case cases[] = {
        {"162_3", K::NoQuestionnaire, true, false, false, false, false, false},
        {"162_4", K::NoQuestionnaire, true, true, false, false, false, false},
        {"163_5", K::NoQuestionnaire, true, true, false, false, false, false},
        {"162_6", K::NoQuestionnaire, true, false, false, false, false, false},
        {"163_6", K::NoQuestionnaire, true, false, true, false, false, false},
        {"162_7", K::NoQuestionnaire, true, false, true, false, false, false},
        {"162_8", K::NoQuestionnaire, true, false, true, false, true, true},
        {"163_7", K::NoQuestionnaire, true, false, true, false, true, false},
        {"170_1", K::BySection, true, false, false, false, false, false},
        {"171_4", K::BySection, true, false, false, true, false, false},
        {"173_4", K::NoQuestionnaire, true, false, false, true, false, false},
        {"176_2", K::Always, false, false, false, false, false, false},
        {"177_4", K::AlwaysOnAsking, false, false, false, false, false, false},
        {"1720_4", K::NoQuestionnaire, true, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The identifier is the sole input, so nothing stored in the order can change what its
        // page weighs.
        const TOrder170Kind kind = Order170KindOf(QString::fromLatin1(c.id));
        EXPECT_EQ(kind.questionnaire, c.questionnaire);
        EXPECT_EQ(kind.securities, c.securities);
        EXPECT_EQ(kind.oneIssue, c.oneIssue);
        EXPECT_EQ(kind.settlementBics, c.settlementBics);
        EXPECT_EQ(kind.amountWithCurrency, c.amountWithCurrency);
        EXPECT_EQ(kind.identifiers, c.identifiers);
        EXPECT_EQ(kind.debitSideRequired, c.debitSideRequired);
    }
}

TEST(Order170RulesTest, EveryVersionIsDescribedAndNamedAsItsClass)
{
    // The sum is 49, so adding or dropping a page identifier has to be followed here.
    EXPECT_EQ(Order170PageIds().size(), 9 + 8 + 8 * 4);
    // The first version carries no number in its class name, while later ones end in theirs.
    EXPECT_EQ(Order170ClassName(QStringLiteral("162_1")), QStringLiteral("TfrmOrder162View"));
    EXPECT_EQ(Order170ClassName(QStringLiteral("1730_4")), QStringLiteral("TfrmOrder1730View4"));
    struct Case
    {
        const char* id;
        QStringList present;
        QStringList absent;
    };
    // The absent names matter as much as the present ones: 162_5 holds frmAddInfo1701 and must not
    // hold frmAddInfo1706, which 162_8 has. In the same way cbAutoBorr and cbUnionDirection keep
    // 162_8 and 163_6 apart.
    const Case cases[] = {
        {"162_1", {"CEKontrAgent", "frmSecList1", "edBase"}, {"DBEdit1", "FrameOrderPackInfo"}},
        {"162_5", {"DBEdit1", "frmAddInfo1701", "FrameOrderPackInfo", "cbBlockSecurities"}, {"frmAddInfo1706"}},
        {"162_8", {"cbAutoBorr", "frmAddInfo1706", "SectionIdentCodeEdit", "CorSectionIdentCodeEdit"},
         {"cbUnionDirection"}},
        {"163_6", {"cbUnionDirection", "frmAddInfo1706"}, {"cbAutoBorr", "SectionIdentCodeEdit"}},
        {"170_3", {"edADD_INFO", "DBEdit2"}, {"frmAddInfo1706"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const TPageDescription description = Order170Description(QString::fromLatin1(c.id));
        EXPECT_EQ(description.table, QStringLiteral("order170"));
        // Field answers null for a name that is not described, which is how absence is told below.
        for (const QString& name : c.present)
            EXPECT_NE(description.Field(name), nullptr) << name.toStdString();
        for (const QString& name : c.absent)
            EXPECT_EQ(description.Field(name), nullptr) << name.toStdString();
    }
    // The later versions hide what they outgrew.
    EXPECT_TRUE(Order170Description(QStringLiteral("162_9")).Panel(QStringLiteral("pnlOrderPackInfo"))->hidden);
    // A hidden panel stays in the description and only its flag changes. The result is
    // dereferenced at once, so a panel must remain described under this name for the test to run.
    EXPECT_TRUE(Order170Description(QStringLiteral("163_6")).Panel(QStringLiteral("pnAddInfo170"))->hidden);
    EXPECT_TRUE(Order170Description(QStringLiteral("176_1")).Panel(QStringLiteral("gbOut"))->hidden);
    EXPECT_TRUE(Order170Description(QStringLiteral("1730_2")).Panel(QStringLiteral("gbPayment"))->hidden);
    EXPECT_FALSE(Order170Description(QStringLiteral("170_4")).Panel(QStringLiteral("pnBlockSecurities"))->hidden);
}

} // namespace
