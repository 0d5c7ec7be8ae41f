// The value rules of the currency requisites of the money withdrawal order's
// later formats: the sender's bank code, the depository's own codes, the
// currency, the currency operation code, the payment code and the checks of
// the texts by currency and destination bank.
#include "editing/frames/CurrencyReqLaterRules.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

#include <ostream>

// Readable failures.
void PrintTo(const TCurrencyReqError& error, std::ostream* os)
{
    *os << "{edit " << int(error.edit) << ", \"" << error.text.toStdString() << "\"}";
}
// GoogleTest finds PrintTo through the namespace of the argument's type. Both types are global, so
// the overloads stand outside the unnamed namespace below; inside it they would not be found and
// failures would show raw bytes.
void PrintTo(const TKvbBankCode& code, std::ostream* os)
{
    *os << "{" << code.code.toStdString() << ", type " << int(code.type) << "}";
}

namespace {

TEST(CurrencyReqLaterRules, TheSenderBicKeepsABikWholeAndCutsAnythingElseToEight)
{
    // A length of nine is what keeps a code whole: ABCDRUMMX stays although it is not made of
    // digits, while the ten digits 0445252250 are cut to 04452522. A code of eight or fewer
    // characters comes back as it was.
    const struct
    {
        const char* given;
        const char* kept;
    } cases[] = {
        {"ABCDRUMMXXX", "ABCDRUMM"}, {"044525225", "044525225"}, {"ABCDRUMM", "ABCDRUMM"},
        {"ABCDRUMMX", "ABCDRUMMX"},  {"0445252250", "04452522"}, {"ABC", "ABC"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(SenderBicValue(QString::fromLatin1(c.given)), QString::fromLatin1(c.kept));
    }
}

TEST(CurrencyReqLaterRules, ADepositoryRowGivesItsBikElseItsSwiftCutToEightSortedAndOnce)
{
    TKvbBankCodes codes;
    // The BIK wins, so ABCDRUMM must not appear in the result.
    AddKvbBankCode(codes, QStringLiteral("044525999"), QStringLiteral("ABCDRUMMXXX"));
    // Both values are trimmed first. The BIK becomes empty, the SWIFT code takes its place and is
    // cut from QZVARUMMXXX to QZVARUMM.
    AddKvbBankCode(codes, QStringLiteral("  "), QStringLiteral(" QZVARUMMXXX "));
    // A row with neither code adds nothing; an empty entry could otherwise match as a prefix of
    // any sender.
    AddKvbBankCode(codes, QString(), QString());
    AddKvbBankCode(codes, QStringLiteral(" 040000777 "), QString());
    // Equal to the code above once that one is cut, so it must not be added twice. The next call
    // repeats a BIK in the same way.
    AddKvbBankCode(codes, QString(), QStringLiteral("QZVARUMM"));
    AddKvbBankCode(codes, QStringLiteral("044525999"), QString());
    // The order is by code and not by call: 040000777 was added after 044525999 but comes first.
    const TKvbBankCodes expected{{QStringLiteral("040000777"), btBik},
                                 {QStringLiteral("044525999"), btBik},
                                 {QStringLiteral("QZVARUMM"), btBic}};
    EXPECT_EQ(codes, expected);
}

TEST(CurrencyReqLaterRules, APaymentGoesToTheDepositoryByItsBicPrefixOrItsWholeBik)
{
    const TKvbBankCodes codes{{QStringLiteral("040000777"), btBik}, {QStringLiteral("QZVARUMM"), btBic}};
    // A SWIFT entry matches as a prefix and in any letter case, so QZVARUMMXXX and qzvarumm both
    // fit. A BIK must be equal: 04000077 is one digit short and 0400007771 one too long. An empty
    // sender matches nothing.
    const struct
    {
        const char* sender;
        bool any;
        bool bik;
        bool bic;
    } cases[] = {
        {"QZVARUMM", true, false, true},    {"QZVARUMMXXX", true, false, true}, {"qzvarumm", true, false, true},
        {"040000777", true, true, false},   {"04000077", false, false, false},  {"0400007771", false, false, false},
        {"ABCDRUMM", false, false, false},  {"", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sender);
        const QString sender = QString::fromLatin1(c.sender);
        EXPECT_EQ(IsKvbBankCode(codes, sender, btUndefined), c.any);
        EXPECT_EQ(IsKvbBankCode(codes, sender, btBik), c.bik);
        EXPECT_EQ(IsKvbBankCode(codes, sender, btBic), c.bic);
    }
}

TEST(CurrencyReqLaterRules, TheCurrencyDecidesWhichEditsSwallowNonSwiftKeys)
{
    // An empty currency is neither rouble nor foreign: the names are left free, but the bank's
    // code is still filtered. The text 840 counts as foreign, so no list of known codes is
    // consulted for it. When the payment goes to the depository by BIC, the bank's code is not
    // filtered in any of the rows.
    const struct
    {
        const char* currency;
        bool ruble;
        bool foreign;
        bool nameKeys;
        bool bankKeys;
        bool bankKeysToKvbBic;
    } cases[] = {
        {"RUB", true, false, false, false, false}, {"RUR", true, false, false, false, false},
        {"USD", false, true, true, true, false},   {"", false, false, false, true, false},
        {"840", false, true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.currency);
        const QString currency = QString::fromLatin1(c.currency);
        EXPECT_EQ(IsRubleCurrency(currency), c.ruble);
        EXPECT_EQ(IsForeignCurrency(currency), c.foreign);
        EXPECT_EQ(FiltersNameKeys(currency), c.nameKeys);
        EXPECT_EQ(FiltersOwnerBankSwiftKeys(currency, false), c.bankKeys);
        EXPECT_EQ(FiltersOwnerBankSwiftKeys(currency, true), c.bankKeysToKvbBic);
    }
}

TEST(CurrencyReqLaterRules, TheOperationCodeIsSevenCharactersInBracesAnywhereInTheText)
{
    const QString error =
        QStringLiteral("Значение поля \"Код валютной операции\" должно состоять из 7 символов в фигурных скобках");
    // Exactly seven characters must stand between the braces, and they may be letters, as in
    // {VO10040}. Text around the braces is allowed. An empty or blank code passes, because whether
    // it must be filled in is not this rule's question.
    const struct
    {
        const char* code;
        bool passes;
    } cases[] = {
        {"{1234567}", true}, {"x{1234567}y", true}, {"{VO10040}", true}, {"", true},        {"   ", true},
        {"1234567", false},  {"{123456}", false},   {"{12345678}", false}, {"(1234567)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(VoCodeError(QString::fromLatin1(c.code), QStringLiteral("Код валютной операции")),
                  c.passes ? QString() : error);
    }
}

TEST(CurrencyReqLaterRules, ThePaymentCodeIsAskedForARoubleBikPaymentToAPaymentAccountType)
{
    QStringList asked;
    const auto isPaymentType = [&asked](const QString& type) {
        asked << type;
        return type == QLatin1String("40821");
    };
    const QString account = QStringLiteral("40821810000000000001");
    const struct
    {
        const char* what;
        const char* bankCode;
        const char* currency;
        QString account;
        bool needed;
    } cases[] = {
        {"a BIK, roubles, a payment account", "044525225", "RUB", account, true},
        {"the old rouble code", "044525225", "RUR", account, true},
        {"a BIC", "SABRRUMM", "RUB", account, false},
        {"dollars", "044525225", "USD", account, false},
        {"no currency", "044525225", "", account, false},
        {"another account type", "044525225", "RUB", QStringLiteral("40702810000000000001"), false},
        {"no account", "044525225", "RUB", QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NeedsPaymentCodeFor(QString::fromLatin1(c.bankCode), QString::fromLatin1(c.currency), c.account,
                                      isPaymentType),
                  c.needed);
    }
    // Looking up an empty type would be a pointless question to the settings, so an empty account
    // has to end the rule before the lookup.
    EXPECT_FALSE(asked.contains(QString())) << "an empty account is not looked up";
    EXPECT_TRUE(asked.contains(QStringLiteral("40702"))) << "the account's first five characters are looked up";
}

using E = TCurrencyReqEdit;

// A valid rouble payment to a bank given by BIK, with the captions of the frame.
TCurrencyReqValues RoubleValues()
{
    // Built anew for every case, so changes made by one do not reach the next. The texts are
    // Cyrillic on purpose: once the currency is foreign they are errors by themselves.
    TCurrencyReqValues values;
    values.currency = QStringLiteral("RUB");
    values.text = {{E::OwAcc, QStringLiteral("40702810000000000001")},
                   {E::OwAccN1, QStringLiteral("ООО Ромашка")},
                   {E::OwAddr1, QStringLiteral("Москва")},
                   {E::OwBSwift, QStringLiteral("044525225")},
                   {E::OwBnN1, QStringLiteral("Сбербанк")},
                   {E::VoCode, QStringLiteral("{1234567}")}};
    // Captions are given for the first line of a name or address only; errors on OwAccN2 or OwBnA2
    // are expected with the caption of the first line. The beneficiary's name has a trailing space
    // in its caption and the bank's name has none, which tells the two apart in a message.
    values.caption = {{E::OwAccN1, QStringLiteral("Наименование/ Name ")}, {E::OwAddr1, QStringLiteral("Адрес/ Address")},
                      {E::OwBSwift, QStringLiteral("Код SWIFT/ BIC")},     {E::OwBnN1, QStringLiteral("Наименование/ Name")},
                      {E::OwBnA1, QStringLiteral("Адрес/ Address")},       {E::MdBSwift, QStringLiteral("Код SWIFT/ BIC")},
                      {E::MdBnN1, QStringLiteral("Наименование/ Name")},   {E::MdBnA1, QStringLiteral("Адрес/ Address")},
                      {E::VoCode, QStringLiteral("Код валютной операции")}};
    return values;
}

QString NotSwift_CurrencyReqLaterRulesTest(const char* caption)
{
    // The rules return the bare text, so there is no "@-1" here, unlike in the texts the frame
    // reports.
    return QStringLiteral("В поле \"%1\" должны быть только допустимые SWIFT символы.").arg(QString::fromUtf8(caption));
}

TEST(CurrencyReqLaterRules, TheTextsAreCheckedByTheCurrencyAndTheDestinationBank)
{
    struct Case
    {
        const char* what;
        const char* currency;
        bool kvbPayment;
        std::map<E, QString> changes;
        QList<TCurrencyReqError> errors;
    };
    // In the foreign case only three texts are changed to Cyrillic, yet six errors are expected:
    // the name, address and bank name of RoubleValues are Cyrillic already. The account
    // 40702810000000000001 is not checked there, as the bank is given by SWIFT code. An empty bank
    // code passes in the depository case, and the intermediary's code is checked even in roubles.
    const Case cases[] = {
        {"a valid rouble payment in Cyrillic", "RUB", false, {}, {}},
        {"Cyrillic names without a currency", "", false, {{E::OwBSwift, QStringLiteral("SABRRUMM")}}, {}},
        {"a short account against the bank's BIK",
         "RUB",
         false,
         {{E::OwAcc, QStringLiteral("4070281")}},
         {{E::OwAcc, QStringLiteral("При заполнении номера счета \"4070281\" необходимо указать 20 цифр")}}},
        {"any account beside a BIC", "USD", false,
         {{E::OwAcc, QStringLiteral("GB29NWBK60161331926819")}, {E::OwBSwift, QStringLiteral("NWBKGB2L")},
          {E::OwAccN1, QStringLiteral("JOHN SMITH")}, {E::OwAddr1, QStringLiteral("LONDON")},
          {E::OwBnN1, QString()}},
         {}},
        {"a foreign payment's Cyrillic texts, both lines of each",
         "USD",
         false,
         {{E::OwBSwift, QStringLiteral("NWBKGB2L")},
          {E::OwAccN2, QStringLiteral("Иванов")},
          {E::OwBnA2, QStringLiteral("Лондон")},
          {E::MdBnN1, QStringLiteral("Банк")}},
         {{E::OwAccN1, NotSwift_CurrencyReqLaterRulesTest("Наименование/ Name ")},
          {E::OwAccN2, NotSwift_CurrencyReqLaterRulesTest("Наименование/ Name ")},
          {E::OwAddr1, NotSwift_CurrencyReqLaterRulesTest("Адрес/ Address")},
          {E::OwBnN1, NotSwift_CurrencyReqLaterRulesTest("Наименование/ Name")},
          {E::OwBnA2, NotSwift_CurrencyReqLaterRulesTest("Адрес/ Address")},
          {E::MdBnN1, NotSwift_CurrencyReqLaterRulesTest("Наименование/ Name")}}},
        {"a rouble payment to the depository by BIC", "RUB", true, {{E::OwBSwift, QStringLiteral("QZVARUMMXXX")}},
         {{E::OwBSwift, QStringLiteral("Значение поля \"Код SWIFT/ BIC\" должно быть БИК.")}}},
        {"a rouble payment to the depository by BIK", "RUB", true, {}, {}},
        {"a rouble payment to the depository with no bank code", "RUB", true, {{E::OwBSwift, QString()}}, {}},
        {"a Cyrillic bank code of a payment elsewhere without a currency",
         "",
         false,
         {{E::OwBSwift, QStringLiteral("СБЕР")}},
         {{E::OwBSwift, NotSwift_CurrencyReqLaterRulesTest("Код SWIFT/ BIC")}}},
        {"a Cyrillic bank code of a dollar payment to the depository", "USD", true,
         {{E::OwBSwift, QStringLiteral("СБЕР")}, {E::OwAccN1, QStringLiteral("X")}, {E::OwAddr1, QStringLiteral("Y")},
          {E::OwBnN1, QString()}},
         {}},
        {"a Cyrillic intermediary code in roubles", "RUB", false, {{E::MdBSwift, QStringLiteral("СБЕР")}},
         {{E::MdBSwift, NotSwift_CurrencyReqLaterRulesTest("Код SWIFT/ BIC")}}},
        {"an operation code without braces", "RUB", false, {{E::VoCode, QStringLiteral("1234567")}},
         {{E::VoCode,
           QStringLiteral("Значение поля \"Код валютной операции\" должно состоять из 7 символов в фигурных скобках")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The changes are laid over a fresh valid payment, so a case lists only what differs from
        // it.
        TCurrencyReqValues values = RoubleValues();
        values.currency = QString::fromLatin1(c.currency);
        // Given directly and not worked out from a sender code, so these rules are tested without
        // any list of the depository's codes.
        values.kvbPayment = c.kvbPayment;
        // An empty text stays in the map as an entry; it overwrites the default instead of
        // removing the key.
        for (const auto& [edit, text] : c.changes)
            values.text[edit] = text;
        // Each expected error names its edit along with the text, and the order counts too: the
        // beneficiary's lines come first, then the bank's, then the intermediary's.
        EXPECT_EQ(CurrencyReqLaterErrors(values), c.errors);
    }
}

} // namespace
