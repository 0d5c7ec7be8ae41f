// The rules of the crediting and debiting orders' earlier versions and of
// the newest versions' additional parameters, over plain values.
#include "pages/orders-operations/crediting/CreditingRules.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

namespace {

using enum TCreditingOrder;

// The literals here hold Cyrillic text and the sign "№", so they are decoded as UTF-8. Read as
// Latin-1, each Cyrillic letter would become two characters and the comparisons of messages would
// fail. An empty literal compares equal to a null QString, which lets the tables write "" for "no
// value".
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(CreditingRulesTest, DefaultsFollowTheOrderAndItsType)
{
    // One call and its two expected defaults. The order's type goes in as text beside the page's
    // own order and version, because CreditingDefaults takes them as separate arguments.
    struct Case
    {
        TCreditingVersion page;
        const char* orderType;
        const char* bic;
        const char* deponent;
        const char* registrar;
    };
    // The registrar is expected for 37, 38 and 38/1 while the BIC is blank. In the rows for 37,
    // "MICEXRUMM" leaves the registrar empty, but a BIC of one space counts as not filled in, so
    // "MC0079900000" is still given.
    const Case cases[] = {
        {{Order35, 1}, "35", "", "INIT", ""},
        {{Order351, 1}, "35/1", "", "INIT", ""},
        {{Order37, 1}, "37", "", "INIT", "MC0079900000"},
        // A BIC of the settlement place typed before: no registrar beside it.
        {{Order37, 2}, "37", "MICEXRUMM", "INIT", ""},
        {{Order37, 3}, "37", " ", "INIT", "MC0079900000"},
        {{Order36, 1}, "36", "", "INIT", ""},
        {{Order38, 1}, "38", "", "INIT", "MC0079900000"},
        // 38/1: the registrar only.
        {{Order381, 1}, "38/1", "", "", "MC0079900000"},
    };
    for (const Case& c : cases) {
        // "INIT" goes in for every row and comes back as the deponent, except for 38/1, where the
        // deponent must stay empty although a code was passed.
        const TCreditingDefaults d = CreditingDefaults(c.page, S(c.orderType), S("INIT"), S(c.bic));
        EXPECT_EQ(d.deponent, S(c.deponent)) << c.orderType << " v" << c.page.version;
        EXPECT_EQ(d.registrar, S(c.registrar)) << c.orderType << " v" << c.page.version;
    }
}

// An empty optional means that the account field is to be left as it is. A value comes back only
// for a list of exactly one account that is not empty, and only while the field is blank.
TEST(CreditingRulesTest, TheSendersSingleAccountFillsAnEmptyAccountOnly)
{
    EXPECT_EQ(SenderAccountFill({S("40701")}, QString()), std::optional<QString>(S("40701")));
    // Two spaces in the field count as empty, so the single account still replaces them.
    EXPECT_EQ(SenderAccountFill({S("40701")}, S("  ")), std::optional<QString>(S("40701")));
    // With two accounts there is no single one to take, so nothing is filled in even though the
    // field is empty.
    EXPECT_EQ(SenderAccountFill({S("40701"), S("40702")}, QString()), std::nullopt);
    EXPECT_EQ(SenderAccountFill({S("40701")}, S("99")), std::nullopt);
    EXPECT_EQ(SenderAccountFill({}, QString()), std::nullopt);
    // The list has one entry, but that entry is empty itself. Returning it would report a fill
    // that puts nothing in the field.
    EXPECT_EQ(SenderAccountFill({QString()}, QString()), std::nullopt);
}

TEST(CreditingRulesTest, PledgeIsStoredAsYesOrNo)
{
    EXPECT_EQ(PromiseStored(S("Y")), S("Y"));
    EXPECT_EQ(PromiseStored(S("N")), S("N"));
    // A question left unanswered, whether null or a single space, is stored as "N", so neither of
    // these two blanks reaches the stored value.
    EXPECT_EQ(PromiseStored(QString()), S("N"));
    EXPECT_EQ(PromiseStored(S(" ")), S("N"));
}

TEST(CreditingRulesTest, TheAmountTakesThirteenDigitsAndTwoDecimals)
{
    // Both limits are met at once: thirteen digits before the separator and two after it.
    EXPECT_TRUE(PriceTextFits(S("1234567890123.45")));
    // The comma is taken as the decimal separator just like the point, and one decimal is enough.
    EXPECT_TRUE(PriceTextFits(S("1234567890123,4")));
    // Empty text has to fit, or the amount could not be left out or cleared.
    EXPECT_TRUE(PriceTextFits(QString()));
    // Fourteen digits are one too many even without decimals; the two unused decimal places do not
    // lend room to the whole part.
    EXPECT_FALSE(PriceTextFits(S("12345678901234")));
    EXPECT_FALSE(PriceTextFits(S("1.234")));
}

TEST(CreditingRulesTest, VersionsTwoAndThreeReportTheirFaultsInOrder)
{
    struct Case
    {
        const char* name;
        TCreditingVersion page;
        // A row names just the fields that matter to it. The others keep their default values, so
        // a row with empty braces stands for an order with nothing filled in.
        TCreditingValues values;
        // The faults are listed in the order they must be reported, each with its text and the
        // name of the control. An empty control name belongs to a fault that points at no single
        // field.
        std::vector<std::pair<const char*, const char*>> faults; // text, control
    };
    const char* both = "Поля \"Реестродержатель/Депозитарий\" и \"BIC места расчетов\" не могут быть заполнены "
                       "одновременно";
    const char* pair = "\"Сумма (цена) сделки\" и \"Валюта сделки\" должны заполняться одновременно";
    const char* none = "Поля \"Реестродержатель/Депозитарий\" и \"BIC места расчетов\" не могут быть пустыми "
                       "одновременно";
    // A complete identity document in five parts. The row for 36_2 that leaves out the second part
    // expects the fault on edRECV_NUM, so the position in the list decides which field is named.
    const QStringList identity{S("Паспорт"), S("1"), S("2"), S("01.01.2000"), S("ОВД")};
    // Neighbouring rows show where a rule begins: a price without a currency passes in 35_2 and
    // fails in 35_3. A fault of the pair names the half that is missing, edCURR_CODE when only the
    // price is given and edSEC_PRICE when only the currency is. In 36_2 the pair's fault comes
    // before the one about code and BIC.
    const std::vector<Case> cases = {
        {"v1 declares nothing", {Order35, 1}, {.registrarCode = S("R"), .registrarBic = S("B")}, {}},
        {"35_2: code and BIC", {Order35, 2}, {.registrarCode = S("R"), .registrarBic = S("B")}, {{both, "edREESTR_COD"}}},
        {"35_2 pairs nothing", {Order35, 2}, {.registrarCode = S("R"), .price = S("100")}, {}},
        {"35_3: price without currency",
         {Order35, 3},
         {.registrarCode = S("R"), .price = S("100")},
         {{pair, "edCURR_CODE"}}},
        {"35_3: currency without price",
         {Order35, 3},
         {.registrarCode = S("R"), .currency = S("RUB")},
         {{pair, "edSEC_PRICE"}}},
        {"37_2: both empty", {Order37, 2}, {}, {{none, "edREESTR_COD"}}},
        {"37_3: receiver pays",
         {Order37, 3},
         {.registrarCode = S("R"), .recivPayment = S("Y")},
         {{"Параметр [Оплата перевода получателем] не должен быть установлен", ""}}},
        {"37_3 passes", {Order37, 3}, {.registrarCode = S("R"), .recivPayment = S("N")}, {}},
        {"351_3: receiver does not pay",
         {Order351, 3},
         {.registrarCode = S("R"), .recivPayment = S("N")},
         {{"Параметр [Оплата перевода получателем] должен быть установлен", ""}}},
        {"351_3 passes", {Order351, 3}, {.registrarCode = S("R"), .recivPayment = S("Y")}, {}},
        {"36_2: no document without a place",
         {Order36, 2},
         {.identity = {S("Паспорт"), QString(), S("2"), S("01.01.2000"), S("ОВД")}},
         {{"Поле «Номер удостоверяющего документа» должно быть заполнено", "edRECV_NUM"}}},
        {"36_2: a place asks for no document", {Order36, 2}, {.registrarCode = S("R")}, {}},
        {"36_2: code and BIC in its own quotes",
         {Order36, 2},
         {.registrarCode = S("R"), .registrarBic = S("B"), .price = S("5"), .identity = identity},
         {{pair, "edCURR_CODE"},
          {"Поля «Реестродержатель/Депозитарий» и «BIC места расчетов» не могут быть заполнены одновременно",
           "edREESTR_COD"}}},
        {"38_2 pairs", {Order38, 2}, {.registrarCode = S("R"), .currency = S("RUB")}, {{pair, "edSEC_PRICE"}}},
    };
    for (const Case& c : cases) {
        const std::vector<TCreditingFault> faults = CreditingFaults(c.page, c.values);
        // The sizes must agree before the loop below reads both lists by the same index. ASSERT
        // ends the test here, where EXPECT would go on and read past the shorter list.
        ASSERT_EQ(faults.size(), c.faults.size()) << c.name;
        for (size_t i = 0; i < faults.size(); ++i) {
            EXPECT_EQ(faults[i].text, S(c.faults[i].first)) << c.name;
            EXPECT_EQ(faults[i].control, S(c.faults[i].second)) << c.name;
        }
    }
}

TEST(CreditingRulesTest, ASetRightValueIsToldWithItsCaption)
{
    // The line break inside the sentence is part of the expected text, as are the straight quotes
    // round the caption.
    EXPECT_EQ(ValueSetRightMessage(kOperModeCaption),
              S("Значение поля \"Режим исполнения операции\" было приведено\nв соответствие с действующим порядком"));
}

TEST(CreditingRulesTest, AParametersTypeAndFlagsReadAsStored)
{
    EXPECT_EQ(AddParamType(S("1")), 1);
    EXPECT_EQ(AddParamType(S("4")), 4);
    // A type that is not stored reads as 2, the type given below to the parameters with a freely
    // typed value.
    EXPECT_EQ(AddParamType(QString()), 2);
    EXPECT_TRUE(AddParamFlag(S("1")));
    EXPECT_FALSE(AddParamFlag(S("0")));
    // A flag that is not stored reads as false, the same as "0".
    EXPECT_FALSE(AddParamFlag(QString()));
    // The codes are split at semicolons, spaces round them are dropped and empty pieces are
    // skipped: "A; B;;C" has four pieces and gives three codes.
    EXPECT_EQ(AddParamLinkCodes(S("A; B;;C")), (QStringList{S("A"), S("B"), S("C")}));
    EXPECT_TRUE(AddParamInCapitals(3));
    EXPECT_TRUE(AddParamInCapitals(4));
    EXPECT_FALSE(AddParamInCapitals(2));
}

TEST(CreditingRulesTest, ChangingTheParameterEmptiesItsValueTheSameCodeDoesNot)
{
    EXPECT_TRUE(AddParamValueEmptied(S("PRM1"), S("PRM2")));
    EXPECT_FALSE(AddParamValueEmptied(S("PRM1"), S("PRM1")));
    // The first code chosen in a new row keeps what the row holds.
    EXPECT_FALSE(AddParamValueEmptied(QString(), S("PRM1")));
}

TEST(CreditingRulesTest, ARowIsWeighedByItsParameter)
{
    // The limit of five characters and the SWIFT check sit on the same parameter, so the rows
    // below can break one while keeping the other.
    const TAddParam free{.code = S("FREE"), .type = 2, .valueLength = 5, .checkSwift = true, .active = true};
    const TAddParam country{.code = S("CNTR"), .type = 3, .active = true};
    const TAddParam inactive{.code = S("OLD"), .type = 2, .active = false};
    struct Case
    {
        const char* name;
        std::optional<TAddParam> param;
        const char* value;
        QStringList allowed;
        const char* fault;
        const char* control;
    };
    // A row passes when its expected fault is empty. "ABCDE" has five characters and meets the
    // limit, "ABCDEF" has six and exceeds it. "ru" fails although "RU" is allowed, so the
    // comparison minds the case of letters. The control differs too: dbcbParamDictValue for a
    // value from a list, dbedParamFreeValue for a typed one.
    const Case cases[] = {
        {"unknown", std::nullopt, "X", {}, "Указан недопустимый дополнительный параметр", "ceParamCode"},
        {"inactive", inactive, "X", {}, "Указан недопустимый дополнительный параметр", "ceParamCode"},
        {"country in capitals", country, "RU", {S("RU"), S("DE")}, "", ""},
        {"country in small letters", country, "ru", {S("RU"), S("DE")}, "Указано недопустимое значение параметра CNTR",
         "dbcbParamDictValue"},
        {"length at the limit", free, "ABCDE", {}, "", ""},
        {"one above the limit", free, "ABCDEF", {}, "Превышена максимальная длина значения параметра FREE",
         "dbedParamFreeValue"},
        {"outside SWIFT's characters", free, "AB№", {}, "Недопустимый формат значения параметра FREE",
         "dbedParamFreeValue"},
        {"beginning with a dash", free, "-AB", {}, "Недопустимый формат значения параметра FREE", "dbedParamFreeValue"},
        {"SWIFT's punctuation", free, "A/B:?", {}, "", ""},
    };
    for (const Case& c : cases) {
        // An unknown parameter has no record to take a code from, so a made-up code is passed
        // instead.
        const QString code = c.param ? c.param->code : S("NONE");
        const auto fault = AddParamRowFault(c.param, code, S(c.value), c.allowed);
        if (!*c.fault) {
            // GoogleTest evaluates the streamed text only when the expectation fails, that is,
            // when a fault is present, so reading fault->text here does not touch an empty
            // optional.
            EXPECT_FALSE(fault.has_value()) << c.name << ": " << fault->text.toStdString();
            continue;
        }
        // ASSERT stops the test before the two lines below read an optional that holds nothing.
        ASSERT_TRUE(fault.has_value()) << c.name;
        EXPECT_EQ(fault->text, S(c.fault)) << c.name;
        EXPECT_EQ(fault->control, S(c.control)) << c.name;
    }
}

TEST(CreditingRulesTest, TheListIsWeighedOnceForEachParameter)
{
    // ONE may stand once, while MANY may repeat with different values. LINK asks for two others,
    // of which INACT is not active and must therefore not be demanded.
    const std::vector<TAddParam> params = {
        {.code = S("ONE"), .type = 2, .active = true},
        {.code = S("MANY"), .multi = true, .type = 1, .active = true},
        {.code = S("LINK"), .linkCodes = {S("ACT"), S("INACT")}, .type = 2, .active = true},
        {.code = S("ACT"), .type = 2, .active = true},
        {.code = S("INACT"), .type = 2, .active = false},
    };
    struct Case
    {
        const char* name;
        std::vector<TAddInfoRow> rows;
        QStringList faults;
    };
    // Three rows of ONE give one message, not one for each repetition. MANY passes with "a" and
    // "b" but not with "a" twice. LINK alone asks for ACT and says nothing of INACT.
    const std::vector<Case> cases = {
        {"three rows of a single parameter: one fault",
         {{S("ONE"), S("a")}, {S("ONE"), S("b")}, {S("ONE"), S("c")}},
         {S("Недопустимо многократное указание в поручении дополнительного параметра ONE")}},
        {"several values of a parameter that may repeat", {{S("MANY"), S("a")}, {S("MANY"), S("b")}}, {}},
        {"one value twice",
         {{S("MANY"), S("a")}, {S("MANY"), S("a")}},
         {S("Недопустимо многократное указание в поручении одного значения дополнительного параметра MANY")}},
        {"linked parameters: only the active one is asked for",
         {{S("LINK"), S("x")}},
         {S("При указании в поручении параметра LINK обязательно должен быть указан параметр ACT")}},
        {"linked parameter given", {{S("LINK"), S("x")}, {S("ACT"), S("y")}}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddInfoListFaults(c.rows, params), c.faults) << c.name;
}
