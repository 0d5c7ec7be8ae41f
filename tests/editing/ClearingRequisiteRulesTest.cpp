// What the clearing and deregistration requisites ask of their values: the
// settlement banks by BIK or BIC prefix, the characters of the codes and
// texts, and the rules of destinations "14" and "17".
#include "editing/frames/ClearingRequisiteRules.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "QStringPrinter.h"

// GoogleTest finds this by argument-dependent lookup, so it stays outside the unnamed namespace,
// beside the global type it prints. The field appears as its enumerator's number, which is what to
// look up when a comparison fails.
void PrintTo(const TRequisiteError& error, std::ostream* os)
{
    *os << "{field " << int(error.field) << ", \"" << error.text.toStdString() << "\"}";
}

namespace {

using F_ClearingRequisiteRulesTest = TRequisiteField;

// A BIK has to match whole, while a BIC is known by its first eight characters in either case. So
// "cbrfrummxxx" counts as the central bank but the seven letters of "CBRFRUM" do not, and
// "0400007770" fails because one digit follows the depository's BIK.
TEST(ClearingRequisiteRules, TheSettlementBanksAreKnownByBikOrBicPrefixInAnyCase)
{
    struct Case
    {
        const char* code;
        bool centralBank;
        bool depository;
    };
    const Case cases[] = {
        {"044501002", true, false},   {"CBRFRUMM", true, false},    {"cbrfrummxxx", true, false},
        {"CbRfRuMmAbc", true, false}, {"CBRFRUM", false, false},    {"044501003", false, false},
        {"040000777", false, true},   {"TESKRUM0", false, true},    {"teskrum0xxx", false, true},
        {"TESKRUMM", false, false},   {"0400007770", false, false}, {"", false, false},
    };
    for (const Case& c : cases) {
        // Names the code in any failure below, since all rows share the same two expectations.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(IsCentralBankBic(QString::fromLatin1(c.code)), c.centralBank);
        EXPECT_EQ(IsKvbBic(QString::fromLatin1(c.code)), c.depository);
    }
}

// The currency digits are the sixth to eighth of the account: "40702810..." gives 810. They are
// read as 643 before comparing, so that account matches 643 and does not match 810 itself.
TEST(ClearingRequisiteRules, TheAccountsCurrencyDigitsAreComparedWithTheOldRoubleCodeReadAsTheNewOne)
{
    struct Case
    {
        const char* personalAcc;
        const char* centralBankCode;
        bool matches; // with digits to compare
        // False where no digits come back: the account is too short, as "40702" with five
        // characters, or has 000 in that place.
        bool compared;
    };
    const Case cases[] = {
        {"40702810000000000001", "643", true, true},
        {"40702810000000000001", "810", false, true},
        {"40702840000000000001", "840", true, true},
        {"40702840000000000001", "643", false, true},
        {"40702000000000000001", "840", true, false},
        {"40702", "840", true, false},
        {"", "840", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.personalAcc);
        const QString digits = AccountCurrencyDigits(QString::fromLatin1(c.personalAcc));
        EXPECT_EQ(!digits.isEmpty(), c.compared);
        // With no digits there is nothing to compare, so the value of matches in those rows is
        // never read.
        if (c.compared) {
            EXPECT_EQ(CurrencyMatchesAccountDigits(QString::fromLatin1(c.centralBankCode), digits), c.matches);
        }
    }
}

// Ends with a space because the account number is appended directly to it.
const QString kCorrText = QStringLiteral("Неверно указан корреспондирующий счет для расчетов DVP через БЭСП ");
// The placeholder takes the caption of the field at fault, so one text serves the bank's name and
// the owner's name and address.
const QString kSwiftText =
    QStringLiteral("Поле \"%1\" должно содержать буквы английского алфавита от A до Z и от a до z, цифры от 0 до 9, "
                   "специальные символы .,-()/’+”:?пробел");
const QString kCurrencyText = QStringLiteral("Указанная валюта не соответствует валюте счета.");
const QString k17Text = QStringLiteral("Для 17 назначения допустим только БИК КВБ");

// Requisites of a commercial bank for destination "06" that pass.
TClearingValues ValidClearing()
{
    // The starting point of every clearing case, so each value must pass by itself. The nine-digit
    // BIK brings in the rule of a 20-digit bank account, and clrClientWithLaw keeps its default,
    // on which the "valid" case relies.
    TClearingValues v;
    v.destination = QStringLiteral("06");
    v.depoAcc = QStringLiteral("MS0000000001");
    v.section = QStringLiteral("00000000000000001");
    v.bicBik = QStringLiteral("044525225");
    v.bankName = QStringLiteral("\"Bank\" (Moscow), ltd.");
    v.bankAcc = QStringLiteral("40702810000000000001");
    // Its currency digits, 840, agree with centralBankCode below; cases that turn to destination
    // "14" depend on this when they leave both values alone.
    v.personalAcc = QStringLiteral("40702840000000000002");
    v.ownerCode = QStringLiteral("P1");
    v.ownerName = QStringLiteral("Owner Ltd");
    // Holds a line break on purpose: an address of several lines has to pass the character test.
    v.ownerAddress = QStringLiteral("Moscow,\r\nTverskaya 1");
    // Differs from ownerCode, which is accepted for destination "06" and becomes an error only
    // under the DVP rules.
    v.ownCode = QStringLiteral("KVB0001");
    v.currencyFound = true;
    v.centralBankCode = QStringLiteral("840");
    return v;
}

// The DVP requisites through the Bank of Russia that pass.
void Dvp(TClearingValues& v)
{
    // Expects values already filled by ValidClearing, since the owner's code is copied from
    // ownCode and the remaining fields are left as they are. Destination "14" and the central
    // bank's BIC together switch the DVP rules on; either half changed later in a case may switch
    // them off.
    v.destination = QStringLiteral("14");
    v.bicBik = QStringLiteral("CBRFRUMMXXX");
    // Begins with 30101, one of the two beginnings the cases show to be accepted here; the other
    // is 30105.
    v.bankAcc = QStringLiteral("30101810000000000001");
    v.ownerCode = v.ownCode;
}

// One departure from the valid requisites and the complete list of errors it must give. An empty
// list means the changed values still pass.
struct ClearingCase
{
    const char* what;
    std::function<void(TClearingValues&)> change;
    QList<TRequisiteError> errors;
};

TEST(ClearingRequisiteRules, TheClearingRequisitesAnswerTheirErrorsAgainstTheirFields)
{
    // The lists are compared whole, so a case also proves that its change disturbs no other rule.
    // Where several errors are expected, their order is part of the expectation. Cases that call
    // Dvp must do so first, because it overwrites the destination, bank code, bank account and
    // owner code.
    const ClearingCase cases[] = {
        {"valid", [](TClearingValues&) {}, {}},
        {"empty codes pass the character test", [](TClearingValues& v) { v.depoAcc.clear(), v.section.clear(); }, {}},
        {"code characters",
         [](TClearingValues& v) { v.depoAcc = QStringLiteral("ms000000001"), v.section = QStringLiteral("0000 1"); },
         {{F_ClearingRequisiteRulesTest::DepoAcc, QStringLiteral("В поле \"Номер счета депо\" указаны недопустимые символы")},
          {F_ClearingRequisiteRulesTest::Section, QStringLiteral("В поле \"Раздел счета депо\" указаны недопустимые символы")}}},
        {"bic length",
         [](TClearingValues& v) { v.bicBik = QStringLiteral("0445252"); },
         {{F_ClearingRequisiteRulesTest::BicBik, QStringLiteral("Поле \"БИК/BIC Банка\" должно содержать 8 или 9 или 11 символов")}}},
        {"bik digits",
         [](TClearingValues& v) { v.bicBik = QStringLiteral("04452522A"); },
         {{F_ClearingRequisiteRulesTest::BicBik, QStringLiteral("В поле \"БИК/BIC Банка\" должны быть только цифры")}}},
        {"account against a bik",
         [](TClearingValues& v) { v.bankAcc = QStringLiteral("4070281000"); },
         {{F_ClearingRequisiteRulesTest::BankAcc, QStringLiteral("При заполнении номера счета \"4070281000\" необходимо указать 20 цифр")}}},
        {"account against the central bank's bic",
         [](TClearingValues& v) {
             // The account has the full 20 characters and only the last is a letter, so the length
             // rule passes and the digits rule answers. The next case shows that the BIC of
             // another bank brings neither rule.
             v.bicBik = QStringLiteral("CBRFRUMM"), v.bankAcc = QStringLiteral("3010181000000000000A");
         },
         {{F_ClearingRequisiteRulesTest::BankAcc, QStringLiteral("Номер счета \"3010181000000000000A\" должен состоять из цифр")}}},
        {"no account check with another bank's bic",
         [](TClearingValues& v) { v.bicBik = QStringLiteral("ABCDEF2A"), v.bankAcc = QStringLiteral("GB29NWBK6016"); },
         {}},
        {"swift texts",
         [](TClearingValues& v) {
             v.bankName = QStringLiteral("Банк");
             v.ownerName = QStringLiteral("Владелец");
             // All letters here are Latin; the semicolon alone makes the address fail, as it is
             // not among the permitted signs.
             v.ownerAddress = QStringLiteral("Moscow; 1");
         },
         {{F_ClearingRequisiteRulesTest::BankName, kSwiftText.arg(QStringLiteral("Наименование банка"))},
          {F_ClearingRequisiteRulesTest::OwnerName, kSwiftText.arg(QStringLiteral("Владелец банковского счёта, наименование"))},
          {F_ClearingRequisiteRulesTest::OwnerAddress, kSwiftText.arg(QStringLiteral("Владелец банковского счёта, адрес"))}}},
        {"the owner's texts go unchecked with the depository",
         [](TClearingValues& v) {
             // The same kind of Cyrillic owner texts that fail in the case above pass once the
             // bank is the depository. The bank's name stays Latin, so this case says nothing
             // about that field.
             v.bicBik = QStringLiteral("040000777");
             v.ownerName = QStringLiteral("Владелец");
             v.ownerAddress = QStringLiteral("Москва");
         },
         {}},
        {"clearing client",
         [](TClearingValues& v) { v.clrClientWithLaw = false; },
         {{F_ClearingRequisiteRulesTest::ClrClient, QStringLiteral("Клиент не является клиентом участника клиринга")}}},
        {"dvp passes", Dvp, {}},
        {"dvp with a settlement account",
         [](TClearingValues& v) { Dvp(v), v.bankAcc = QStringLiteral("40702810000000000001"); },
         {{F_ClearingRequisiteRulesTest::BankAcc, kCorrText + QStringLiteral("40702810000000000001")}}},
        {"dvp with an account of 30105",
         [](TClearingValues& v) { Dvp(v), v.bankAcc = QStringLiteral("30105810000000000001"); },
         {}},
        {"dvp by the central bank's bik",
         [](TClearingValues& v) {
             // The BIK of the central bank brings the DVP rules just as its BIC does. An account
             // starting with 30102 has 20 digits and still fails, because the rule looks at the
             // first five.
             Dvp(v), v.bicBik = QStringLiteral("044501002"), v.bankAcc = QStringLiteral("30102810000000000001");
         },
         {{F_ClearingRequisiteRulesTest::BankAcc, kCorrText + QStringLiteral("30102810000000000001")}}},
        {"dvp of another owner",
         [](TClearingValues& v) { Dvp(v), v.ownerCode = QStringLiteral("P2"); },
         {{F_ClearingRequisiteRulesTest::OwnerCode, QStringLiteral("Код владельца \"P2\" не соответствует участнику клиринга \"KVB0001\"")}}},
        {"dvp owner code in another case",
         [](TClearingValues& v) { Dvp(v), v.ownerCode = QStringLiteral("kvb0001"); },
         {}},
        {"dvp rouble account 810 against 643",
         [](TClearingValues& v) {
             // The account's 810 is read as 643, which equals the code given here, so roubles
             // under the old digits pass. The next case keeps 840 as the currency, and 643 against
             // 840 is an error.
             Dvp(v);
             v.personalAcc = QStringLiteral("40702810000000000002");
             v.centralBankCode = QStringLiteral("643");
         },
         {}},
        {"dvp rouble account against dollars",
         [](TClearingValues& v) { Dvp(v), v.personalAcc = QStringLiteral("40702810000000000002"); },
         {{F_ClearingRequisiteRulesTest::Currency, kCurrencyText}}},
        {"dvp account without a currency",
         [](TClearingValues& v) {
             // The digits 000 name no currency, so the comparison is left out although 643 is
             // given.
             Dvp(v), v.personalAcc = QStringLiteral("40702000000000000002"), v.centralBankCode = QStringLiteral("643");
         },
         {}},
        {"dvp short account",
         [](TClearingValues& v) {
             // Five characters end before the currency digits begin, so nothing is compared. The
             // short personal account is not an error in itself: the 20-digit rule is applied to
             // bankAcc.
             Dvp(v), v.personalAcc = QStringLiteral("40702"), v.centralBankCode = QStringLiteral("643");
         },
         {}},
        {"dvp currency not found",
         [](TClearingValues& v) { Dvp(v), v.currencyFound = false, v.centralBankCode.clear(); },
         {}},
        {"destination 14 with a commercial bank",
         [](TClearingValues& v) { v.destination = QStringLiteral("14"), v.ownerCode = QStringLiteral("P2"); },
         {}},
        {"destination 17 with another bank",
         [](TClearingValues& v) { v.destination = QStringLiteral("17"); },
         {{F_ClearingRequisiteRulesTest::None, k17Text}}},
        {"destination 17 with the depository's bik",
         [](TClearingValues& v) { v.destination = QStringLiteral("17"), v.bicBik = QStringLiteral("040000777"); },
         {}},
        {"destination 17 with the depository's bic",
         [](TClearingValues& v) { v.destination = QStringLiteral("17"), v.bicBik = QStringLiteral("teskrum0xxx"); },
         {{F_ClearingRequisiteRulesTest::BicBik, QStringLiteral("В поле \"БИК/BIC Банка\" первые 6 символов должны быть заглавными латинскими "
                                     "буквами, остальные заглавными латинскими буквами или цифрами.")}}},
    };
    for (const ClearingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for every case, so a change never carries over into the next one.
        TClearingValues values = ValidClearing();
        c.change(values);
        // List equality covers the number of errors, their order, and the field and text of each.
        EXPECT_EQ(ClearingRequisiteErrors(values), c.errors);
    }
}

// Shows when a caller has to supply ownCode. Destination "14" with a commercial bank is not
// enough; the answer turns true once the bank is the central one, here by a BIC in lower case.
TEST(ClearingRequisiteRules, OnlyTheCentralBanksDvpNeedsTheOwnCode)
{
    TClearingValues values = ValidClearing();
    EXPECT_FALSE(NeedsOwnCode(values));
    values.destination = QStringLiteral("14");
    EXPECT_FALSE(NeedsOwnCode(values));
    values.bicBik = QStringLiteral("cbrfrumm");
    EXPECT_TRUE(NeedsOwnCode(values));
}

// The bank account is what sets the requirement off. Without it, empty fields or a depo account
// alone pass; with it, each of the three missing fields gives its own error, in the order
// currency, BIC, depo account.
TEST(ClearingRequisiteRules, AnAccountToRemoveNeedsItsCurrencyBankAndDepoAccount)
{
    const QString currency =
        QStringLiteral("Поле \"Код валюты\" должно быть заполнено, если указан номер удаляемого банковского счета");
    const QString bic =
        QStringLiteral("Поле \"БИК/BIC\" должно быть заполнено, если указан номер удаляемого банковского счета");
    const QString depo = QStringLiteral(
        "Поле \"Номер счета депо\" должно быть заполнено, если указан номер удаляемого банковского счета");
    struct Case
    {
        const char* what;
        // Filled by position in the cases: depo account, section, currency, bank code, bank
        // account. Reordering the members of the struct would silently shift the strings, as they
        // are all of one type.
        TDeregistrationValues values;
        QList<TRequisiteError> errors;
    };
    // The number under which the three fields become required; cases without it test only the
    // characters of the codes.
    const QString acc = QStringLiteral("40702810000000000001");
    // The section is never asked for, as the case with only the bank account shows. In "codes" the
    // value "12345678A" has nine characters, so it is judged as a BIK and fails for its letter.
    const Case cases[] = {
        {"empty", {}, {}},
        {"only the depo account", {QStringLiteral("MS0000000001"), {}, {}, {}, {}}, {}},
        {"only the bank account",
         {{}, {}, {}, {}, acc},
         {{F_ClearingRequisiteRulesTest::Currency, currency}, {F_ClearingRequisiteRulesTest::BicBik, bic}, {F_ClearingRequisiteRulesTest::DepoAcc, depo}}},
        {"bank account with its currency",
         {{}, {}, QStringLiteral("USD"), {}, acc},
         {{F_ClearingRequisiteRulesTest::BicBik, bic}, {F_ClearingRequisiteRulesTest::DepoAcc, depo}}},
        {"complete",
         {QStringLiteral("MS0000000001"), QStringLiteral("00000000000000001"), QStringLiteral("USD"),
          QStringLiteral("CHASUS33XXX"), acc},
         {}},
        {"codes",
         {QStringLiteral("MS-1"), QStringLiteral("s1"), {}, QStringLiteral("12345678A"), {}},
         {{F_ClearingRequisiteRulesTest::DepoAcc, QStringLiteral("В поле \"Номер счета депо\" указаны недопустимые символы")},
          {F_ClearingRequisiteRulesTest::Section, QStringLiteral("В поле \"Раздел счета депо\" указаны недопустимые символы")},
          {F_ClearingRequisiteRulesTest::BicBik, QStringLiteral("В поле \"БИК/BIC Банка\" должны быть только цифры")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DeregistrationRequisiteErrors(c.values), c.errors);
    }
}

} // namespace
