// The rules of orders 16 and 16/1 over plain values: the basis block or the
// deal date by family, version, the global setting and the debit section's
// type; the pool of orders; the confirmation before encumbrances are lost.
#include "pages/orders-accounts/Order16Rules.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

namespace {

using enum TOrder16Family;

// The expectations compare whole texts, so the spacing inside these literals counts as well,
// including the two spaces after «то».
const QString kRefText = QStringLiteral("Если поле «Референс» задано, то  и «Дата сделки» должно быть указано обязательно");
const QString kSettingText = QStringLiteral("В поручении должно быть заполнено поле «Дата сделки»");
const QString kBasisText =
    QStringLiteral("В поручении должны быть заполнены либо поля блока «Основание», либо поле «Дата сделки»");

// Callers say what is filled, and only the basis is turned round, because the rules take it as
// basisEmpty. Input(true, false, false) is therefore an order with a basis alone, read under an
// empty setting and a debit section of another type than 05.
TOrder16DealInput Input(bool basis, bool reference, bool date, const char* setting = "", bool type05 = false)
{
    // Designated initializers have to follow the order in which the struct declares its members;
    // reordering those members stops this from compiling.
    return {.basisEmpty = !basis,
            .referenceFilled = reference,
            .dealDateFilled = date,
            .debitType05 = type05,
            .setting = QString::fromLatin1(setting)};
}

// Flattens the deal block to "field:message" strings in the order the rules list them, so that one
// comparison checks the fields, the texts, their number and their sequence.
QStringList Messages(const TOrder16DealChecks& checks)
{
    QStringList texts;
    for (const TDealFieldRequirement& r : checks.dealBlock)
        texts << r.field + QLatin1Char(':') + r.message;
    return texts;
}

} // namespace

TEST(Order16RulesTest, TheStageIsReadFromThePageIdentifier)
{
    EXPECT_EQ(Order16Stage(QStringLiteral("16_7")).version, 7);
    EXPECT_EQ(Order16Stage(QStringLiteral("161_2")).family, Order161);
    EXPECT_EQ(Order16Stage(QStringLiteral("161_2")).version, 2);
    // An identifier of neither family gives version 0 although its suffix is 5, so the suffix
    // alone never makes a stage.
    EXPECT_EQ(Order16Stage(QStringLiteral("10_5")).version, 0);
    // 16/1 has no settlement repo version: its third is 16's fourth.
    EXPECT_TRUE(Order16HasFinalParties({Order161, 3}));
    // The same version number gives opposite answers in the two families, so a version means
    // nothing without its family.
    EXPECT_FALSE(Order16HasFinalParties({Order16, 3}));
    EXPECT_TRUE(Order16HasPool({Order161, 6}));
    EXPECT_TRUE(Order16HasSectionIds({Order16, 6}));
    EXPECT_FALSE(Order16HasSectionIds({Order161, 4}));
}

// 16_2 to 16_5: the basis block or the deal block; the reference asks for the date.
TEST(Order16RulesTest, BeforeTheSettingTheBasisOrTheDealBlockIsRequired)
{
    // The three inputs come first, then the expected painting and marks, then the deal block and
    // the basis fault. Neighbouring flags are all bool, so a swapped pair would still compile.
    struct Case
    {
        bool basis, reference, date;
        bool painted, required, marked;
        QStringList block;
        bool fault;
    };
    const QString ref = QStringLiteral("date_deal:") + kRefText;
    // The block lists requirements, not violations: the last row has its date filled and still
    // carries the reference's demand for it. The fault needs all three inputs empty, since a
    // basis, a reference or a date alone is enough to clear it. The basis is required only where
    // it already holds something, while it is also painted when everything is empty.
    const Case cases[] = {
        {false, false, false, true, false, true, {}, true},
        {true, false, false, true, true, false, {}, false},
        {false, true, false, false, false, true, {ref}, false},
        {false, false, true, false, false, true, {}, false},
        {true, true, true, true, true, true, {ref}, false},
    };
    // The two ends of the range stand for it; versions 3 and 4 are not run.
    for (const int version : {2, 5}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "16_" << version << " basis " << c.basis << " reference "
                                            << c.reference << " date " << c.date);
            // The setting is "1" on purpose. From 16_6 that value would demand the date in the row
            // with the basis alone, so the empty block expected there shows that it has no effect
            // yet.
            const TOrder16DealInput input = Input(c.basis, c.reference, c.date, "1");
            const TOrder16DealChecks checks = Order16DealChecks({Order16, version}, input);
            EXPECT_EQ(checks.basisPainted, c.painted);
            EXPECT_EQ(checks.basisRequired, c.required);
            EXPECT_EQ(checks.dealDateMarked, c.marked);
            EXPECT_EQ(Messages(checks), c.block) << "the setting is not read before 16_6";
            const TOrder16BasisFault fault = Order16BasisFault({Order16, version}, input);
            // A null QString equals an empty one, so QString() stands for "no fault" whichever of
            // the two the rule returns.
            EXPECT_EQ(fault.message, c.fault ? kBasisText : QString());
            EXPECT_FALSE(fault.atDealDate);
        }
    }
    // In 16_1 an order with nothing filled is asked for nothing: no requirement and no fault,
    // where 16_2 would report the basis text.
    EXPECT_TRUE(Order16DealChecks({Order16, 1}, Input(false, false, false)).dealBlock.empty());
    EXPECT_TRUE(Order16BasisFault({Order16, 1}, Input(false, false, false)).message.isEmpty());
}

// 16_6 and 16_7: the global variable ("1", "0", other) × basis × reference × date.
TEST(Order16RulesTest, FromTheSixthVersionTheSettingDecidesTheDealDate)
{
    // The painting and the required flag of the basis are not covered here; the rows follow only
    // the block, the mark of the date and the fault.
    struct Case
    {
        const char* setting;
        bool basis, reference, date;
        QStringList block;
        bool fault;
    };
    const QString ref = QStringLiteral("date_deal:") + kRefText;
    const QString setting = QStringLiteral("date_deal:") + kSettingText;
    // Block and fault are decided apart. With "0", no basis, a reference and no date, the
    // reference puts its demand in the block and the empty pair of basis and date raises the fault
    // as well. With "1" and all empty there is no fault, because the setting's own requirement
    // already catches the date.
    const Case cases[] = {
        // "1": an empty date is required whatever the basis holds, with the setting's text only.
        {"1", false, false, false, {setting}, false},
        {"1", true, false, false, {setting}, false},
        {"1", true, true, false, {setting}, false},
        {"1", false, true, true, {ref}, false},
        {"1", true, false, true, {}, false},
        // "0": an empty date with an empty basis is the basis-or-date fault.
        {"0", false, false, false, {}, true},
        {"0", false, true, false, {ref}, true},
        {"0", true, false, false, {}, false},
        {"0", false, false, true, {}, false},
        // Another value: neither.
        {"", false, false, false, {}, false},
        {"2", false, true, false, {ref}, false},
    };
    for (const int version : {6, 7}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "16_" << version << " setting '" << c.setting << "' basis " << c.basis
                                            << " reference " << c.reference << " date " << c.date);
            const TOrder16DealInput input = Input(c.basis, c.reference, c.date, c.setting);
            const TOrder16DealChecks checks = Order16DealChecks({Order16, version}, input);
            EXPECT_EQ(Messages(checks), c.block);
            // Here the date is marked exactly when the block asks for something. Before 16_6 it
            // could be marked with an empty block, as when all three inputs were empty.
            EXPECT_EQ(checks.dealDateMarked, !c.block.isEmpty());
            const TOrder16BasisFault fault = Order16BasisFault({Order16, version}, input);
            EXPECT_EQ(fault.message, c.fault ? kBasisText : QString());
            // The flag goes with the message in both directions: set with each fault and clear
            // without one. In the earlier versions it stays clear even when the fault is raised.
            EXPECT_EQ(fault.atDealDate, c.fault) << "the fault names the deal date too";
        }
    }
}

TEST(Order16RulesTest, TheCounterOrdersDealBlockFollowsTheDebitSectionsType)
{
    // The counter order words the reference's demand differently from kRefText, so the two
    // literals cannot be shared.
    const QString refDate = QStringLiteral("date_deal:При заполнении поля «Референс» обязательно должно быть заполнено "
                                           "поле «Дата сделки»");
    const QString type05Date = QStringLiteral(
        "date_deal:При списании ценных бумаг с типа раздела 05 обязательно должно быть заполнено поле «Дата сделки»");
    const QString type05Ref = QStringLiteral(
        "deal_reference:При списании ценных бумаг с типа раздела 05 обязательно должно быть заполнено поле «Референс»");
    const QString setting = QStringLiteral("date_deal:") + kSettingText;
    struct Case
    {
        // The version is part of the row because the rule changes at 161_4 and again at 161_5, so
        // the same input can have different answers.
        int version;
        bool reference, date, type05;
        const char* setting;
        QStringList block;
    };
    // Before 161_4 the section type adds nothing: row {3, reference, no date, type 05} yields only
    // the reference's demand. In 161_5 with "1", no reference, no date and type 05, the setting
    // asks for the date first and the type for the reference second; the order is part of the
    // expectation. In 161_6 a filled date clears the block even with a reference, unlike in 16_6.
    const Case cases[] = {
        {2, true, false, false, "1", {refDate}},
        {3, true, false, true, "", {refDate}},
        {2, false, false, true, "", {}},
        // 161_4: the type "05" asks for both; the reference alone no longer asks for the date.
        {4, false, false, true, "", {type05Date, type05Ref}},
        {4, true, false, false, "", {}},
        // 161_5: the setting decides the date; the type "05" still asks for the reference.
        {5, false, false, true, "", {type05Ref}},
        {5, false, false, true, "1", {setting, type05Ref}},
        {6, true, false, false, "1", {setting}},
        {6, true, true, false, "1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "161_" << c.version << " reference " << c.reference << " date " << c.date
                                        << " type05 " << c.type05 << " setting '" << c.setting << "'");
        // The basis is empty in each row, which under these rules may also raise the basis fault;
        // that is checked separately below.
        const TOrder16DealChecks checks =
            Order16DealChecks({Order161, c.version}, Input(false, c.reference, c.date, c.setting, c.type05));
        EXPECT_EQ(Messages(checks), c.block);
    }
    // The basis-or-deal fault: by the block before 161_5, by the setting from it.
    EXPECT_EQ(Order16BasisFault({Order161, 4}, Input(false, false, false, "")).message, kBasisText);
    // Three calls with the same empty order: 161_4 faults without looking at the setting, 161_5 is
    // silent under an empty setting, and "0" brings the fault back, now pointing at the deal date.
    EXPECT_TRUE(Order16BasisFault({Order161, 5}, Input(false, false, false, "")).message.isEmpty());
    EXPECT_TRUE(Order16BasisFault({Order161, 5}, Input(false, false, false, "0")).atDealDate);
}

TEST(Order16RulesTest, ThePoolIsWholeOrEmptyAndItsNumberWithinItsCount)
{
    using enum TPoolControl;
    const QString allOrNone = QStringLiteral(
        "Поля «Пул №», «Вид пула», «Порядковый номер поручения в пуле» и «Количество поручений в пуле» должны быть "
        "либо одновременно заполнены, либо одновременно не заполнены");
    const QString chars = QStringLiteral("В поле \"Пул №\" указаны недопустимые символы");
    // Two spaces before «должен», and likewise before «должно» in the next text, are part of what
    // is compared.
    const QString numberZero = QStringLiteral("Порядковый номер поручения в пуле  должен быть больше 0");
    const QString countZero = QStringLiteral("Количество поручений в пуле  должно быть больше 0");
    const QString above =
        QStringLiteral("Порядковый номер поручения в пуле не может быть больше общего количества поручений в пуле");
    struct Case
    {
        // All four values are text, as typed, which lets a row hold something that is no number at
        // all.
        const char* reference;
        const char* type;
        const char* number;
        const char* count;
        QStringList faults;
    };
    // Number 3 of 3 passes, so the limit is inclusive. Text such as "x" is judged like 0. A count
    // of 0 reports only itself, although number 1 is greater than it. In the last row "0" still
    // counts as filled, so the pool is both incomplete and wrongly numbered, and the completeness
    // fault comes first.
    const Case cases[] = {
        {"", "", "", "", {}},
        {"POOL1", "DCR", "3", "3", {}},
        {"POOL1", "RCD", "5", "3", {above}},
        {"POOL-1", "DCR", "1", "3", {chars}},
        {"POOL1", "", "1", "3", {allOrNone}},
        {"POOL1", "DCR", "0", "3", {numberZero}},
        {"POOL1", "DCR", "x", "3", {numberZero}},
        {"POOL1", "DCR", "1", "0", {countZero}},
        {"", "", "0", "", {allOrNone, numberZero}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reference << " " << c.type << " " << c.number << " of " << c.count);
        QStringList faults;
        for (const TOrder16PoolFault& fault :
             Order16PoolFaults({QString::fromLatin1(c.reference), QString::fromLatin1(c.type),
                                QString::fromLatin1(c.number), QString::fromLatin1(c.count)}))
            faults << fault.message;
        EXPECT_EQ(faults, c.faults);
    }
    // Each fault names its controls.
    const auto faults = Order16PoolFaults({QStringLiteral("P"), QStringLiteral("DCR"), QStringLiteral("4"),
                                           QStringLiteral("2")});
    // An assertion rather than an expectation, because the next line reads the first element and
    // would be undefined on an empty result.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].controls, (std::vector<TPoolControl>{OrderNum, OrderCount}));
    // One filled field out of four names all four controls, the filled one included.
    EXPECT_EQ(Order16PoolFaults({QStringLiteral("P"), {}, {}, {}})[0].controls.size(), 4u);
}

TEST(Order16RulesTest, OnlyADebitChangeOverEncumbrancesOfAnotherTypeIsAsked)
{
    // Both conditions are needed: a section that does not start with 05 and a number of
    // encumbrances above zero. Each of the next two lines breaks one of them.
    EXPECT_TRUE(Order161ChangeNeedsConfirmation(QStringLiteral("00000000000000001"), 2));
    EXPECT_FALSE(Order161ChangeNeedsConfirmation(QStringLiteral("05000000000000001"), 2));
    EXPECT_FALSE(Order161ChangeNeedsConfirmation(QStringLiteral("00000000000000001"), 0));
    // The line break is part of the question and has to stay a carriage return with a line feed.
    EXPECT_EQ(Order161EncumbranceLossQuestion(), QStringLiteral("Будут удалены все обременения\r\nПродолжить?"));
    EXPECT_EQ(Order161StatusMessage(),
              QStringLiteral("При списании ценных бумаг с 05 раздела не допускается заполнение поля \"Cтатус поручения\""));
}
