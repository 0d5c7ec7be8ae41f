/*
 * Decides which account types a natural person may hold, how the nominee payment flag is shown and
 * stored, and which requisites frame fits a kind, all as plain functions without shared state.
 */
#include "ownerlists/editor/AccountRules.h"

namespace {

bool IsIndividual(const QString& individualOrEntity)
{
    return individualOrEntity.trimmed() == QLatin1String("INDV");
}

} // namespace

QString AccountTypeCondition(const QString& individualOrEntity)
{
    // The text begins with "and", so it can only follow an existing condition; for anyone but
    // "INDV" it is empty and restricts nothing.
    return IsIndividual(individualOrEntity) ? QStringLiteral(" and kvb_code in ('01', '03', '09') ") : QString();
}

QString AccountTypeError(const QString& individualOrEntity, const QString& accountType)
{
    const QString type = accountType.trimmed();
    // An empty type is no error. For "INDV", " 02 " is refused and named as "02".
    if (!IsIndividual(individualOrEntity) || type.isEmpty() || type == QLatin1String("01")
        || type == QLatin1String("03") || type == QLatin1String("09"))
        return QString();
    return QStringLiteral("Указано недопустимое значение типа счета ") + type;
}

QString PaymentFromNomineeText(const QString& stored)
{
    // The comparison is exact, without trimming.
    if (stored == QLatin1String("Y"))
        return QStringLiteral("Да");
    if (stored == QLatin1String("N"))
        return QStringLiteral("Нет");
    return stored;
}

QStringList PaymentFromNomineeItems()
{
    return {QString(), QStringLiteral("Да"), QStringLiteral("Нет")};
}

QString PaymentFromNomineeValue(const QString& item)
{
    if (item == QStringLiteral("Да"))
        return QStringLiteral("Y");
    if (item == QStringLiteral("Нет"))
        return QStringLiteral("N");
    return QString();
}

TOlBankFrame OlBankFrameFor(TBankPropType kind)
{
    switch (kind) {
    case bptRuble:
        return TOlBankFrame::Ruble;
    case bptCurrency:
        return TOlBankFrame::Currency;
    default:
        return TOlBankFrame::None;
    }
}
