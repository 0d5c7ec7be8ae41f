/*
 * Decides the rules of order 26 over plain strings and flags, without touching controls or data
 * sets. Callers fetch the values, ask a predicate and report the matching message themselves. The
 * functions keep no state, so they can be called in any order.
 */
#include "pages/orders-accounts/Order26Rules.h"

// An account alone disables the identifier and requires the section. An identifier alone disables
// the account and the section. With neither filled only the section is disabled, as it has no
// account to belong to.
TOrder26SideChecks Order26SideChecks(bool accountFilled, bool identifierFilled)
{
    TOrder26SideChecks checks;
    if (accountFilled && identifierFilled) {
        checks.sectionRequired = true;
        checks.accountConflict = true;
        return checks;
    }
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

// The search is case-sensitive: "AB12" passes, "ab12" and "AB 12" fail. Empty text passes, so a
// missing value has to be caught by another check.
bool Order26TextAllowed(const QString& text)
{
    for (const QChar c : text)
        if (!kOrder26AllowedChars.contains(c))
            return false;
    return true;
}

QString Order26InvalidCharsMessage(const QString& caption)
{
    return QStringLiteral("В поле \"%1\" указаны недопустимые символы").arg(caption);
}

bool Order26SideEmpty(const QString& identifier, const QString& account, const QString& section)
{
    return identifier.trimmed().isEmpty() && account.trimmed().isEmpty() && section.trimmed().isEmpty();
}

bool Order26BasisIncomplete(const QString& name, const QString& number, const QString& date)
{
    // Blanks count as not filled. A name and a number without a date give 2, which is incomplete;
    // 0 and 3 are both accepted.
    const int filled = int(!name.trimmed().isEmpty()) + int(!number.trimmed().isEmpty())
        + int(!date.trimmed().isEmpty());
    return filled != 0 && filled != 3;
}

QString Order26BasisMessage()
{
    return QStringLiteral("Должны быть заполнены либо все реквизиты документы основания, либо ни одного");
}

bool Order26QuantityNegative(const QString& quantity)
{
    QString text = quantity.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && value < 0;
}

QString Order26QuantityMessage()
{
    return QStringLiteral("Количество ценных бумаг должно быть больше или равно нулю");
}

QString Order26NoSecuritiesMessage()
{
    return QStringLiteral("Необходимо указать ценные бумаги");
}

// An empty string and no value mean different things: the first tells the caller to clear the
// ISIN, the second to leave the line alone.
std::optional<QString> Order26IsinAfterCode(bool found, const QString& foundIsin, const QString& lineIsin)
{
    if (found)
        return foundIsin == lineIsin ? std::nullopt : std::optional<QString>(foundIsin);
    return lineIsin.isEmpty() ? std::nullopt : std::optional<QString>(QString());
}

QString Order26AccountConflictMessage()
{
    return QStringLiteral("Поле \"Счет депо\" не должно быть заполнено");
}
