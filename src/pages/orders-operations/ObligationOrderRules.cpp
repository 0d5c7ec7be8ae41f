/*
 * Answers the questions the order pages ask about an obligation, a deal pool, a UTI and a
 * withdrawal, as free functions that keep no state between calls. Text values come in; flags of
 * required fields, or lists of error texts with the columns at fault, go out. Only the agreement
 * name and the deal group lookups run queries. ObligationIdentErrors receives the outcome of such
 * a lookup as groupKnown, so it needs no database itself. Error lists are built in reporting
 * order, and one set of values can yield several errors.
 */
#include "pages/orders-operations/ObligationOrderRules.h"

#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"

namespace {

const QString kAgreementNameSql =
    QStringLiteral("select name from suo_agreem where in_use = 'Y' and code = :p0");
const QString kDealGroupSql =
    QStringLiteral("select count(*) from suo_agreem_rule where in_use = 'Y' and agreem_rule_code = :p0");

const QString kRegNoColumn = QStringLiteral("reg_no");
const QString kGroupColumn = QStringLiteral("obligation_type");
const QString kReferenceColumn = QStringLiteral("exposure_num");

// Empty text passes, because the loop never runs; a caller that needs a value has to test for
// emptiness itself.
bool AllOf(const QString& text, bool (*allowed)(QChar))
{
    for (const QChar c : text)
        if (!allowed(c))
            return false;
    return true;
}

// Compares with the ASCII range, since QChar::isDigit would also take the digits of other scripts.
bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// ASCII letters only, so a Cyrillic letter that looks like a Latin one is refused.
bool IsLatinOrDigit(QChar c)
{
    return IsDigit(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// A whole number of at least 1, written in digits only.
int PositiveNumber(const QString& text)
{
    // toInt alone would accept a sign, as in "+5"; the digit test turns that into 0.
    if (text.isEmpty() || !AllOf(text, IsDigit))
        return 0;
    bool ok = false;
    // Too large a number fails to convert: "3000000000" gives 0, while "007" gives 7. Zero thus
    // stands for blank, malformed, overflowing and a plain "0" alike.
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

} // namespace

QString ObligationAgreementName(const QString& code)
{
    // A blank code is answered without a query.
    if (code.trimmed().isEmpty())
        return QString();
    TPooledQuery pooled;
    TKVBQuery& query = pooled.Open(kAgreementNameSql, {code.trimmed()});
    return query.IsEmpty() ? QString() : query.Fields(0).AsString();
}

bool ObligationDealGroupKnown(const QString& code)
{
    const QString text = code.trimmed();
    if (text.isEmpty())
        return false;
    TPooledQuery pooled;
    TKVBQuery& query = pooled.Open(kDealGroupSql, {text});
    // count(*) returns a row holding 0 when nothing matches, so the number decides, not the
    // presence of a row.
    if (!query.IsEmpty() && query.Fields(0).AsInteger() > 0)
        return true;
    // The second directory is asked only when the first does not know the code. Since only the
    // name is tested, an agreement with an empty name counts as unknown.
    return !ObligationAgreementName(text).isEmpty();
}

bool ObligationRegNoValid(const QString& regNo)
{
    // The text is tested untrimmed, so "12 " with a trailing blank fails.
    return AllOf(regNo, IsDigit);
}

TObligationIdentChecks ObligationIdentChecks(TObligationIdent version, const QString& regNo,
                                             const QString& reference)
{
    TObligationIdentChecks checks;
    switch (version) {
    case TObligationIdent::Change185:
        // The registration number replaces the other two together: with it neither is required,
        // without it both are.
        checks.groupRequired = checks.referenceRequired = regNo.trimmed().isEmpty();
        break;
    case TObligationIdent::Creditor1854:
    case TObligationIdent::Replace18Z:
        // Here a reference calls for its group whether or not there is a registration number.
        checks.groupRequired = !reference.trimmed().isEmpty();
        break;
    }
    return checks;
}

std::vector<TObligationError> ObligationIdentErrors(TObligationIdent version, const QString& regNo,
                                                    const QString& reference, const QString& group,
                                                    bool groupKnown)
{
    const bool noRegNo = regNo.trimmed().isEmpty();
    const bool noReference = reference.trimmed().isEmpty();
    const bool noGroup = group.trimmed().isEmpty();
    const QStringList all{kRegNoColumn, kReferenceColumn, kGroupColumn};
    std::vector<TObligationError> errors;
    switch (version) {
    case TObligationIdent::Change185:
        // A number is enough alone; without one both others are needed, so reference "A1" with a
        // blank group is an error.
        if (noRegNo && (noReference || noGroup))
            errors.push_back({QStringLiteral("Для  идентификации изменяемого обязательства необходимо указать "
                                             "регистрационный номер сделки или референс обязательства и группу сделок"),
                              all});
        break;
    case TObligationIdent::Creditor1854:
        if (noRegNo && noGroup)
            errors.push_back({QStringLiteral("Для идентификации изменяемого обязательства необходимо указать "
                                             "регистрационный номер сделки или референс обязательства и группу сделок "
                                             "или только группу сделок"),
                              all});
        // A group standing alone must be RMBC. With all three values blank this condition holds
        // too, so both creditor errors are reported.
        if (noReference && noRegNo && group.trimmed() != QLatin1String("RMBC"))
            errors.push_back({QStringLiteral("Для пустого \"Референса обязательства\" или \"Регистрационного номера "
                                             "сделки\" значение \"%1\" должно быть RMBC")
                                  .arg(kObligationDealGroupCaption),
                              {kGroupColumn}});
        break;
    case TObligationIdent::Replace18Z:
        if (noRegNo && noGroup)
            errors.push_back({QStringLiteral("Для осуществления замены обеспечения обязательства с подбором "
                                             "необходимо указать группу сделок или регистрационный номер сделки"),
                              all});
        // Independent of the check above: an unknown group is an error even when a registration
        // number is given, while a blank group is not looked at.
        if (!noGroup && !groupKnown)
            errors.push_back({kObligationNotFound, {kGroupColumn}});
        break;
    }
    return errors;
}

QString ObligationLineGroupError(const QString& security, const QString& group)
{
    // Both values go into a single arg call, so a "%2" inside the security's text is not taken for
    // a placeholder.
    return QStringLiteral("Для ценной бумаги <%1> код Группы сделок СУО <%2> не найден в справочнике")
        .arg(security.trimmed(), group.trimmed());
}

std::vector<TObligationError> DealPoolErrors(const TDealPool& pool)
{
    const QString reference = pool.reference.trimmed();
    const QString type = pool.type.trimmed();
    const QString number = pool.orderNum.trimmed();
    const QString count = pool.orderCount.trimmed();
    std::vector<TObligationError> errors;
    if (!AllOf(reference, IsLatinOrDigit))
        errors.push_back({QStringLiteral("В поле \"Пул №\" указаны недопустимые символы"),
                          {QStringLiteral("pool_reference")}});
    // Counts the filled fields: 0 or 4 passes, while a reference and a type alone give 2 and an
    // error.
    const int filled = int(!reference.isEmpty()) + int(!type.isEmpty()) + int(!number.isEmpty())
        + int(!count.isEmpty());
    if (filled != 0 && filled != 4)
        errors.push_back({QStringLiteral("Поля «Пул №», «Вид пула», «Порядковый номер поручения в пуле» и «Количество "
                                         "поручений в пуле» должны быть либо одновременно заполнены, либо "
                                         "одновременно не заполнены"),
                          {QStringLiteral("pool_reference"), QStringLiteral("pool_type"),
                           QStringLiteral("pool_order_num"), QStringLiteral("pool_order_count")}});
    // Blank and malformed both become 0, so the checks below look at the text as well, to leave a
    // blank field unreported.
    const int numberValue = PositiveNumber(number);
    const int countValue = PositiveNumber(count);
    if (!number.isEmpty() && numberValue < 1)
        errors.push_back({QStringLiteral("Порядковый номер поручения в пуле  должен быть больше 0"),
                          {QStringLiteral("pool_order_num")}});
    if (!count.isEmpty() && countValue < 1)
        errors.push_back({QStringLiteral("Количество поручений в пуле  должно быть больше 0"),
                          {QStringLiteral("pool_order_count")}});
    // Compared only when both are valid: 5 of 3 is an error, 3 of 3 passes, and 0 of 3 brings only
    // the error about the number.
    if (numberValue > 0 && countValue > 0 && numberValue > countValue)
        errors.push_back({QStringLiteral("Порядковый номер поручения в пуле не может быть больше общего количества "
                                         "поручений в пуле"),
                          {QStringLiteral("pool_order_num"), QStringLiteral("pool_order_count")}});
    return errors;
}

TDealUtiRequired DealUtiRequired(const TDealUti& values)
{
    const bool uti = !values.uti.trimmed().isEmpty();
    const bool code = !values.genCode.trimmed().isEmpty();
    const bool lei = !values.genLei.trimmed().isEmpty();
    const bool name = !values.genName.trimmed().isEmpty();
    // The UTI and the code require each other, and so do the LEI and the name. Either of the first
    // pair also requires both of the second, but not the reverse: a code alone requires the UTI,
    // LEI and name, a name alone only the LEI.
    return {.uti = code, .genCode = uti, .genLei = uti || code || name, .genName = uti || code || lei};
}

TWithdrawalPeriodState WithdrawalPeriodState(const QString& period, bool editable, bool editing)
{
    TWithdrawalPeriodState state;
    // The comparison is with the exact text, so "00" leaves the amount disabled.
    state.amountEnabled = period.trimmed() == QLatin1String("0") && editable;
    // Clearing is asked for only during editing, so merely showing an order does not empty its
    // amount.
    state.clearAmount = !state.amountEnabled && editing;
    return state;
}

TWithdrawalAmountChecks WithdrawalAmountChecks(const QString& amount, const QString& currency)
{
    // Each value requires the other: "100" without a currency requires the currency, and two
    // blanks require nothing.
    return {.amountRequired = !currency.trimmed().isEmpty(), .currencyRequired = !amount.trimmed().isEmpty()};
}

bool WithdrawalAmountKeyIgnored(const QString& keyText)
{
    // Matches the whole key text, so any other key, a digit or a separator, is not ignored.
    return keyText == QLatin1String("+") || keyText == QLatin1String("-");
}
