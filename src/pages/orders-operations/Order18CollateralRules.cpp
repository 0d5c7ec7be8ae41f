/*
 * Weighs the values typed for a basket, a creditor's questionnaire and a selection of securities,
 * working on plain strings and keeping no state, so the functions may be called in any order. A
 * check gives nothing when the text passes and the user's message when it does not. Emptiness is
 * judged after trimming, and numbers are read through Order18NumberOf, which gives none for empty
 * and for unreadable text alike. Text that is no number is therefore settled by each caller: the
 * priority check rejects it, while the discount, threshold and quantity checks let it pass.
 */
#include "pages/orders-operations/Order18CollateralRules.h"

#include "core/text/MiscUtil.h"

#include <cmath>

namespace {

constexpr int kMaxPriceTypeSeparators = 2;
constexpr int kMaxPriceTypeCodeLength = 20;
// A sum whose size is below this reads as no sum.
constexpr double kNoSum = 0.000001;

// Blanks alone count as empty, so a field holding only spaces is treated as one not given.
bool Filled_Order18Collateral(const QString& text)
{
    return !text.trimmed().isEmpty();
}

} // namespace

std::optional<double> Order18NumberOf(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = NormalizeNumberText(text, QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// --- the basket ---

bool Order18BasketNameRequired(const QString& basketCode)
{
    return !Filled_Order18Collateral(basketCode);
}

QString Order18RuleText(const QString& rule)
{
    if (rule == QLatin1String("Y"))
        return QStringLiteral("Включить");
    if (rule == QLatin1String("N"))
        return QStringLiteral("Исключить");
    return rule;
}

bool Order18DiscountLocked(const QString& rule)
{
    return rule == QLatin1String("N");
}

std::optional<QString> Order18PriorityError(const QString& priority)
{
    if (!Filled_Order18Collateral(priority))
        return std::nullopt;
    const std::optional<double> value = Order18NumberOf(priority);
    // A filled text that is no number fails together with zero and negative values: "1" passes,
    // while "0" and "abc" both get the message.
    if (value && *value > 0)
        return std::nullopt;
    return QStringLiteral("Поле \"Приоритет\" должно быть больше 0");
}

QString Order18SamePriorityMessage()
{
    return QStringLiteral("Указано несколько записей с одинаковым приоритетом");
}

std::optional<QString> Order18IsinLengthError(const QString& isin)
{
    const qsizetype length = isin.trimmed().size();
    // The length is taken after trimming and is all that is tested: "RU" passes with 2, a blank
    // field with 0, and an 11-character code fails.
    if (length == 0 || length == 2 || length == 12)
        return std::nullopt;
    return QStringLiteral("Поле \"ISIN\" должно иметь длину 2 или 12 знаков");
}

std::optional<QString> Order18DiscountError(const QString& discount)
{
    const std::optional<double> value = Order18NumberOf(discount);
    // Both bounds are included: 0 and 100 pass and 100.5 fails. Empty or unreadable text gives no
    // value and passes.
    if (!value || (*value >= 0 && *value <= 100))
        return std::nullopt;
    return QStringLiteral("Поле \"Дисконт\" должно быть от 0 до 100");
}

std::optional<QString> Order18PriceTypesPriorityError(const QString& priority)
{
    const QStringList codes = priority.split(QLatin1Char(';'));
    // Splitting gives one part more than there are separators. "A;B;C" has 3 parts and 2
    // separators and passes; "A;B;C;" has 4 parts, the last one empty, and fails. An empty text is
    // a single empty part and passes.
    if (codes.size() - 1 > kMaxPriceTypeSeparators)
        return QStringLiteral("Должно быть указано не более трех кодов для приоритета типа цен");
    for (const QString& code : codes)
        if (code.trimmed().size() > kMaxPriceTypeCodeLength)
            return QStringLiteral("Длина параметра приоритета типа цен не может быть более 20 символов");
    return std::nullopt;
}

std::optional<QString> Order18CriterionIdentityError(const QString& securityCode, const QString& isin,
                                                     const QString& issuerCode, const QString& securityType)
{
    if (Filled_Order18Collateral(securityCode) || Filled_Order18Collateral(isin))
        return std::nullopt;
    // With neither a code nor an ISIN, the issuer and the kind are needed together; one of them
    // alone still gets the message.
    if (Filled_Order18Collateral(issuerCode) && Filled_Order18Collateral(securityType))
        return std::nullopt;
    return QStringLiteral("Должен быть указан код ценной бумаги или код ISIN ценной бумаги или код эмитента и вид "
                          "ценной бумаги");
}

QList<TOrder18Mismatch> Order18SecurityMismatches(const TOrder18FoundSecurity& found, const QString& securityType,
                                                  const QString& issuerCode, const QString& isin)
{
    QList<TOrder18Mismatch> mismatches;
    const auto differs = [](const QString& given, const QString& stored) {
        return given.trimmed().compare(stored.trimmed(), Qt::CaseInsensitive) != 0;
    };
    // A criterion's field left empty matches whatever the directory holds; only filled ones are
    // compared, without regard to outer blanks or letter case.
    if (Filled_Order18Collateral(securityType) && differs(securityType, found.issueType))
        mismatches << TOrder18Mismatch::Kind;
    if (Filled_Order18Collateral(issuerCode) && differs(issuerCode, found.issuerCode))
        mismatches << TOrder18Mismatch::Issuer;
    // The length rule also admits two characters. The comparison is of whole strings, so such a
    // short value is left out of it.
    if (isin.trimmed().size() == 12 && differs(isin, found.isin))
        mismatches << TOrder18Mismatch::Isin;
    return mismatches;
}

QString Order18MismatchMessage(TOrder18Mismatch mismatch)
{
    switch (mismatch) {
    case TOrder18Mismatch::Kind:
        return QStringLiteral("Выбранная ценная бумага не соответствует выбранному Виду ц.б.");
    case TOrder18Mismatch::Issuer:
        return QStringLiteral("Выбранная ценная бумага не соответствует выбранному Эмитенту");
    case TOrder18Mismatch::Isin:
        // Leaves the switch for the return below it, so that the function has a result on every
        // path.
        break;
    }
    return QStringLiteral("Выбранная ценная бумага не соответствует указанному ISIN");
}

QString Order18NotFoundMessage(const QString& caption)
{
    return QStringLiteral("Значение поля \"%1\" не найдено в справочнике").arg(caption);
}

// --- the creditor's questionnaire ---

std::optional<QString> Order18CreditorThresholdError(const QString& threshold)
{
    const std::optional<double> value = Order18NumberOf(threshold);
    // Exactly 100 still passes, as does a text that gives no number.
    if (!value || *value <= 100)
        return std::nullopt;
    return QStringLiteral("Значение поля \"Трешхолд\" не должно превышать 100%");
}

// --- the selection of securities ---

bool Order18QuantityRequired(const QString& sumRequired)
{
    if (!Filled_Order18Collateral(sumRequired))
        return true;
    const std::optional<double> value = Order18NumberOf(sumRequired);
    // The size is compared, not the sign: "0.0000005" counts as no sum and makes quantities
    // required, while "-5" counts as a sum. Text that is no number gives an empty value and so
    // false.
    return value && std::fabs(*value) <= kNoSum;
}

QString Order18QuantityRequiredMessage(const QString& caption)
{
    return QStringLiteral("Обязательное поле \"%1\" должно быть заполнено").arg(caption);
}

std::optional<QString> Order18SelectionQuantityError(const QString& quantity)
{
    const std::optional<double> value = Order18NumberOf(quantity);
    if (!value || *value >= 0)
        return std::nullopt;
    return QStringLiteral("Количество ценных бумаг должно быть больше или равно нулю");
}

QString Order18SameSecurityMessage()
{
    return QStringLiteral("Указано несколько записей с данной ценной бумагой");
}

TOrder18SelectionChecks Order18SelectionChecks(bool accountFilled, bool identifierFilled)
{
    // With only the account filled, the identifier is disabled and the section required. With only
    // the identifier filled, the account and the section are disabled. With neither, just the
    // section is disabled, since it has no account to belong to.
    TOrder18SelectionChecks checks;
    if (accountFilled) {
        checks.identifierDisabled = true;
        checks.sectionRequired = true;
    } else {
        checks.sectionDisabled = true;
    }
    if (identifierFilled) {
        checks.accountDisabled = true;
        checks.sectionDisabled = true;
    }
    return checks;
}

bool Order18SelectionSourceEmpty(const QString& identifier, const QString& account, const QString& section)
{
    return !Filled_Order18Collateral(identifier) && !Filled_Order18Collateral(account)
           && !Filled_Order18Collateral(section);
}

QString Order18SelectionSourceMessage()
{
    return QStringLiteral("Должен быть заполнен либо идентификатор раздела, либо счет и раздел счета депо");
}

// --- the lists ---

bool Order18EarlierRowHolds(const QStringList& keys, int row)
{
    // A row out of range or with a blank key is never a repeat; the range test must come first
    // because keys.at() needs a valid index.
    if (row < 0 || row >= keys.size() || !Filled_Order18Collateral(keys.at(row)))
        return false;
    // Only the rows above are looked at: for the keys "A", "B", "a" row 2 gives true and row 0
    // gives false.
    for (int earlier = 0; earlier < row; ++earlier)
        if (keys.at(earlier).trimmed().compare(keys.at(row).trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
