// The rules of the deals against payment and of the money withdrawal over
// plain values: each case names the rule it puts to the test and the exact
// text that rule answers (empty: it passes).
#include "pages/orders-operations/Order19Rules.h"

#include <functional>

#include <gtest/gtest.h>

#include "QStringPrinter.h"

namespace {

// One fixed day serves as the order's formation date and, in the execution date cases, as the
// current date too, so no result depends on the clock. Cases shift it with addDays: -1 gives
// 2026-11-30, which the execution date rule refuses, while the day itself passes.
const QDate kFormed(2026, 12, 1);

// Builds one base document by position, so the order of the first two arguments matters: both are
// strings and a swap would still compile. The passing RTS case relies on it with BYSA first and
// BYSA1 second, which shows that the second code need not equal BYSA. The codes go through
// fromLatin1 and must stay plain ASCII. Without a date the document falls on the formation day
// itself.
TOrder19DocBase Base(const char* kvb, const char* partad, QDate date = kFormed)
{
    return {QString::fromLatin1(kvb), QString::fromLatin1(partad), date};
}

// Flattens a list of errors into one string so that it fits the table's single QString answer. The
// comparison then covers the number of errors and their order as well as their wording. An empty
// list becomes an empty string, which equals the empty expected text of a passing case.
QString Joined(const QStringList& texts)
{
    return texts.join(QLatin1Char('|'));
}

// Fills just the fields that the second part cases vary and returns the whole set of flags, from
// which a case picks those it tests. The defaults mean no agreement type and no GENA documents, so
// a case about amounts or rates is not influenced by the agreement.
TOrder19SecondPartChecks SecondPart(const char* cashAmount, const char* annuRate, const char* obligation = "",
                                   int gena = 0)
{
    // The fields not assigned below, such as baseRate and spreadRate, keep the defaults of the
    // structure. A case that needs an indicator therefore has to fill the structure itself.
    TOrder19SecondPart values;
    values.cashAmount = QString::fromLatin1(cashAmount);
    values.annuRate = QString::fromLatin1(annuRate);
    values.obligationType = QString::fromLatin1(obligation);
    values.genaDocuments = gena;
    // The false selects the checks outside the merged page. The merged page cases call
    // Order19SecondPartChecks directly with true, so this helper cannot be used for them.
    return Order19SecondPartChecks(values, false);
}

} // namespace

// The rules are free functions over plain values, so one table can hold them without building a
// page. Rows share no state and can be added, removed or reordered freely.
TEST(Order19RulesTest, EachRuleAnswersItsExactText)
{
    // The texts are compared character by character, quotation marks and spaces included, so a
    // change of wording in a rule has to be repeated here. This one is expected for RTS with a
    // DOGO document alone; the same document under MICEX passes.
    const QString bysa = QStringLiteral(
        "Должен быть указан документ с типом = «BYSA» при указании в поле «Место заключения сделки» кода «RTS»");
    // Expected first whenever two GENA documents are given, with or without an agreement type.
    const QString genaCount = QStringLiteral("Допускается не более одного документа-основания типа «GENA»");
    // Needs both a second GENA document and an agreement type. Documents of 2026-11-26 and
    // 2026-12-02 against an order of 2026-12-01 give the count error and then this one. A single
    // document of 2026-12-06 passes, and two documents without a type give the count error alone.
    const QString genaDate =
        QStringLiteral("Дата заключения Генерального соглашения не может быть позже даты формирования поручения");
    // The settlement type is part of the sentence, so this constant fits the DVP2 case alone. With
    // an empty type the text keeps the spaces on both sides of the gap, which is why that case
    // spells out its own text with two spaces in a row.
    const QString besp = QStringLiteral(
        "Указан недопустимый тип расчетов DVP2 для осуществления расчетов по итогам клиринга через БЭСП");
    // The field name inside the text is the label that the refused cases pass to the rule, so the
    // two must stay the same. Both ends of the range belong to it: 0 and 100 pass, while 100.01
    // and -1 are refused with this text.
    const QString threshold = QStringLiteral(
        "Значения поля \"Максимальный процент отклонения\" должно быть в диапазоне от 0 до 100");
    // Rows are brace-initialised in the order of declaration, so moving a member means rewriting
    // every row.
    struct Case
    {
        const char* rule;
        // Rules that return a flag or a number are turned into text by their lambda, a true flag
        // becoming "1", so that one signature covers them all. The lambdas capture nothing and
        // build their inputs when called, not when the table is filled.
        std::function<QString()> answer;
        // An empty pair of braces gives a null QString, which compares equal to an empty one, so a
        // rule may return either when it passes.
        QString expected;
    };
    const Case cases[] = {
        // The base documents by place of trade.
        {"RTS without documents", [] { return Order19BysaError(QStringLiteral("RTS"), {}); }, {}},
        {"RTS with a BYSA document",
         [] { return Order19BysaError(QStringLiteral("RTS"), {Base("DOGO", "DOGO"), Base("BYSA", "BYSA1")}); }, {}},
        {"RTS without a BYSA document",
         [] { return Order19BysaError(QStringLiteral("RTS"), {Base("DOGO", "DOGO")}); }, bysa},
        {"another place of trade needs no BYSA",
         [] { return Order19BysaError(QStringLiteral("MICEX"), {Base("DOGO", "DOGO")}); }, {}},
        {"another place of trade needs one document",
         [] { return QString::number(Order19DocBasesMinimum(QStringLiteral("MICEX"))); }, QStringLiteral("1")},
        {"RTS needs none", [] { return QString::number(Order19DocBasesMinimum(QStringLiteral("RTS"))); },
         QStringLiteral("0")},
        // The settlement type of the payment system's BIK.
        {"Bank of Russia's BIK with DVP2",
         [] { return Order19SettlementTypeError(QStringLiteral("044501002"), QString(), QStringLiteral("DVP2")); },
         besp},
        {"Bank of Russia's BIC with no type",
         [] { return Order19SettlementTypeError(QString(), QStringLiteral("CBRFRUMM"), QString()); },
         QStringLiteral("Указан недопустимый тип расчетов  для осуществления расчетов по итогам клиринга через БЭСП")},
        {"Bank of Russia's BIK with DVP1",
         [] { return Order19SettlementTypeError(QStringLiteral("044501002"), QString(), QStringLiteral("DVP1")); },
         {}},
        {"another bank with DVP2",
         [] { return Order19SettlementTypeError(QStringLiteral("044525225"), QString(), QStringLiteral("DVP2")); },
         {}},
        // The account against a BIK.
        {"twenty zeros pass a BIK",
         [] { return Order19AccountError(QStringLiteral("044525225"), QStringLiteral("00000000000000000000")); },
         {}},
        {"an 8-character BIC leaves the account alone",
         [] { return Order19AccountError(QStringLiteral("SABRRUMM"), QStringLiteral("12")); }, {}},
        {"a short account against a BIK",
         [] { return Order19AccountError(QStringLiteral("044525225"), QStringLiteral("4070281")).isEmpty()
                         ? QStringLiteral("passed") : QStringLiteral("refused"); },
         QStringLiteral("refused")},
        {"a BIC of 10 characters",
         [] { return Order19BicError(QStringLiteral("SABRRUMM01"), QStringLiteral("БИК/BIC Банка отправителя")); },
         QStringLiteral("Поле \"БИК/BIC Банка отправителя\" должно содержать 8 или 9 или 11 символов")},
        // The identifier or the account, once per block.
        {"an empty block", [] { return QString::number(Order19SideEmpty({}, {}, {})); }, QStringLiteral("1")},
        {"a block with its section only",
         [] { return QString::number(Order19SideEmpty({}, {}, QStringLiteral("00000000000000001"))); },
         QStringLiteral("0")},
        {"an identifier beside an account",
         [] { return Order19SideChecks(true, true).conflict ? Order19DisabledMessage(QStringLiteral("Счет депо"))
                                                            : QString(); },
         QStringLiteral("Поле \"Счет депо\" не должно быть заполнено")},
        {"an account alone asks for its section",
         [] { const auto c = Order19SideChecks(true, false);
              // The flags are printed side by side in the order of the arg calls, so "110" reads:
              // identifier disabled, section required, account not disabled. The first argument of
              // Order19SideChecks stands for a filled account, the second for a filled identifier.
              return QStringLiteral("%1%2%3").arg(c.identifierDisabled).arg(c.sectionRequired).arg(c.accountDisabled); },
         QStringLiteral("110")},
        {"an identifier alone keeps account and section empty",
         [] { const auto c = Order19SideChecks(false, true);
              // The mirror of the case above: with the identifier alone, both the section and the
              // account are closed, giving "11".
              return QStringLiteral("%1%2").arg(c.sectionDisabled).arg(c.accountDisabled); },
         QStringLiteral("11")},
        // The second part: the amount, the rate and the deal currency.
        {"an amount typed takes the deal currency",
         [] { return Order19CashCurrency(QStringLiteral("100"), QString(), QStringLiteral("RUB")); },
         QStringLiteral("RUB")},
        {"an amount keeps its own currency",
         [] { return Order19CashCurrency(QStringLiteral("100"), QStringLiteral("USD"), QStringLiteral("RUB")); },
         QStringLiteral("USD")},
        {"a rate alone: neither the amount nor its currency required",
         [] { const auto c = SecondPart("", "7.5");
              // A required flag does not mean that the value is missing: the rate is filled with
              // 7.5 and its flag is still 1. Amount, rate and currency give "010".
              return QStringLiteral("%1%2%3").arg(c.cashAmountRequired).arg(c.annuRateRequired).arg(c.cashCurrRequired); },
         QStringLiteral("010")},
        {"an amount alone: the currency required, the rate not",
         [] { const auto c = SecondPart("100", "");
              // The same three flags in the same order; an amount of 100 without a rate turns them
              // into "101".
              return QStringLiteral("%1%2%3").arg(c.cashAmountRequired).arg(c.annuRateRequired).arg(c.cashCurrRequired); },
         QStringLiteral("101")},
        {"currencies that differ",
         [] { return Order19CurrenciesError(QStringLiteral("100"), QStringLiteral("USD"), QStringLiteral("RUB")); },
         QStringLiteral("Значения полей \"Валюта суммы\" и \"Валюта сделки\" должны совпадать")},
        // The general agreement's type.
        {"NONE refused", [] { return Order19ObligationTypeError(QStringLiteral("none")); },
         QStringLiteral("Неверно указан тип обязательства")},
        {"NONE keeps the parameters editable",
         [] { return QString::number(SecondPart("", "1", "NONE").collateralDisabled); }, QStringLiteral("0")},
        {"UKNW passes and keeps them editable",
         [] { return Order19ObligationTypeError(QStringLiteral("UKNW"))
                  + QString::number(SecondPart("", "1", "UKNW").collateralDisabled); },
         QStringLiteral("0")},
        {"another agreement disables them",
         [] { return QString::number(SecondPart("", "1", "GMRA").collateralDisabled); }, QStringLiteral("1")},
        {"GENA documents without a type ask for the economic activity",
         [] { return QString::number(SecondPart("", "1", "", 1).economicActivityRequired); }, QStringLiteral("1")},
        // The threshold.
        {"threshold 0", [] { return Order19ThresholdError(QStringLiteral("0"), QStringLiteral("x")); }, {}},
        {"threshold 100", [] { return Order19ThresholdError(QStringLiteral("100"), QStringLiteral("x")); }, {}},
        {"threshold 100.01",
         [] { return Order19ThresholdError(QStringLiteral("100.01"), QStringLiteral("Максимальный процент отклонения")); },
         threshold},
        {"threshold below 0",
         [] { return Order19ThresholdError(QStringLiteral("-1"), QStringLiteral("Максимальный процент отклонения")); },
         threshold},
        // The general agreement's documents.
        {"one GENA dated after the order passes",
         [] { return Joined(Order19GenaErrors({Base("GENA", "GENA", kFormed.addDays(5))}, QStringLiteral("GMRA"),
                                              kFormed)); },
         {}},
        {"two GENA, the later after the order",
         [] { return Joined(Order19GenaErrors({Base("GENA", "GENA", kFormed.addDays(-5)),
                                               Base("GENA", "GENA", kFormed.addDays(1))},
                                              QStringLiteral("GMRA"), kFormed)); },
         genaCount + QLatin1Char('|') + genaDate},
        {"two GENA without a type: the count only",
         [] { return Joined(Order19GenaErrors({Base("GENA", "GENA"), Base("GENA", "GENA", kFormed.addDays(1))},
                                              QString(), kFormed)); },
         genaCount},
        {"no GENA with a type",
         [] { return Joined(Order19GenaErrors({Base("DOGO", "DOGO")}, QStringLiteral("GMRA"), kFormed)); },
         QStringLiteral("Должен быть документ-основание типа «GENA»")},
        // The execution date.
        {"execution date today", [] { return Order19TermError(kFormed, kFormed); }, {}},
        {"execution date yesterday", [] { return Order19TermError(kFormed.addDays(-1), kFormed); },
         QStringLiteral("Дата исполнения обязательства должна быть >= текущей даты")},
        // The merged page.
        {"neither a rate nor an indicator",
         [] { return Order19RateEitherOrError({}, {}, {}, QStringLiteral("Годовая процентная ставка"),
                                              QStringLiteral("Код денежного индикатора"),
                                              QStringLiteral("Спрэд денежного индикатора")); },
         QStringLiteral("Должно быть заполнено либо поле \"Годовая процентная ставка\", либо поля \"Код денежного "
                        "индикатора\" и \"Спрэд денежного индикатора\".")},
        {"an indicator without its spread asks for both",
         [] { TOrder19SecondPart v; v.baseRate = QStringLiteral("RUONIA");
              // The rate and the spread are both left empty here. The code RUONIA alone is enough
              // to make the indicator pair required on the merged page.
              return QString::number(Order19SecondPartChecks(v, true).indicatorRequired); },
         QStringLiteral("1")},
        {"a rate with an indicator and spread: the rate not required",
         [] { TOrder19SecondPart v; v.annuRate = QStringLiteral("5"); v.baseRate = QStringLiteral("RUONIA");
              // The spread completes the indicator, and the pair then releases the rate even
              // though the rate is filled with 5.
              v.spreadRate = QStringLiteral("1");
              return QString::number(Order19SecondPartChecks(v, true).annuRateRequired); },
         QStringLiteral("0")},
        {"194_4's shift-date default", [] { return kOrder194ShiftTermDefault; }, QStringLiteral("4")},
        // The money withdrawal.
        {"a BIK with a 22-character account",
         [] { return Order199AccountLengthError(QStringLiteral("044525225"), QStringLiteral("4070281000000000000012"),
                                                QStringLiteral("Счет денежных средств отправителя")); },
         QStringLiteral("Поле \"Счет денежных средств отправителя\" должно содержать строго 20 символов")},
        {"a BIC with the same account",
         [] { return Order199AccountLengthError(QStringLiteral("SABRRUMM"), QStringLiteral("4070281000000000000012"),
                                                QStringLiteral("x")); },
         {}},
        {"the account's length follows the code",
         [] { return QStringLiteral("%1/%2").arg(Order199AccountMaxLength(QStringLiteral("044525225")))
                  .arg(Order199AccountMaxLength(QStringLiteral("SABRRUMM"))); },
         QStringLiteral("20/34")},
        {"the Bank of Russia's settlement organisation", [] { return Order199CentralBankError(QStringLiteral("CBRFRUMM")); },
         QStringLiteral("Вывод денежных средств со счетов, открытых в расчетной организации Банк России не "
                        "осуществляется")},
        {"daily withdrawal takes no amount",
         [] { return QString::number(Order199AmountEnabled(kOrder199Daily)); }, QStringLiteral("0")},
        {"the own bank's code forces daily", [] { return Order199Period(kOrder199Once, true); }, kOrder199Daily},
        {"another bank keeps the period", [] { return Order199Period(kOrder199Once, false); }, kOrder199Once},
        {"an account in dollars",
         [] { return Order199FrameCurrency({}, QStringLiteral("40702840000000000001")); }, QStringLiteral("840")},
        {"an account in roubles",
         [] { return Order199FrameCurrency({}, QStringLiteral("40702810000000000001")); }, QStringLiteral("RUB")},
        {"the payment's currency first",
         [] { return Order199FrameCurrency(QStringLiteral("EUR"), QStringLiteral("40702810000000000001")); },
         QStringLiteral("EUR")},
    };
    // EXPECT_EQ does not stop the loop, so one run reports all failing rows, and the rule's name
    // in the message tells which row it was.
    for (const Case& c : cases)
        EXPECT_EQ(c.answer(), c.expected) << c.rule;
}

// Covers the character check shared by code fields, and the message that goes with it, which takes
// the field's label.
TEST(Order19RulesTest, CodesHoldOnlyDigitsAndCapitalLatinLetters)
{
    EXPECT_TRUE(Order19TextAllowed(QStringLiteral("MS0000000011")));
    // An empty value passes, so this check alone does not make a field mandatory.
    EXPECT_TRUE(Order19TextAllowed(QString()));
    // Each sample breaks the rule in one way: small letters, a space, an apostrophe, and Cyrillic
    // letters that look like Latin capitals. The last one is the reason for fromUtf8, since
    // fromLatin1 would split every Cyrillic letter into two other characters and test something
    // else.
    for (const char* text : {"ms0000000011", "MS 1", "MS'1", "МС1"})
        EXPECT_FALSE(Order19TextAllowed(QString::fromUtf8(text))) << text;
    EXPECT_EQ(Order19InvalidCharsMessage(QStringLiteral("Контрагент")),
              QStringLiteral("В поле \"Контрагент\" указаны недопустимые символы"));
}
