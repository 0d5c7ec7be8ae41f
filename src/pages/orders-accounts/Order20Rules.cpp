/*
 * Decides, from plain flags and texts, which fields of each transfer side are required or disabled
 * and whether the order is complete. Nothing here touches the page: it passes in what is filled
 * and turns the returned flags into checks.
 */
#include "pages/orders-accounts/Order20Rules.h"

TOrder20SourceChecks Order20SourceChecks(bool accountFilled, bool identifierFilled)
{
    TOrder20SourceChecks checks;
    if (accountFilled) {
        checks.accountExact = true;
        checks.sectionRequired = true;
        checks.identifierDisabled = !identifierFilled;
    } else {
        checks.sectionDisabled = true;
    }
    // With an identifier alone, the account is disabled too, leaving the identifier as the single
    // way to name the source.
    if (identifierFilled && !accountFilled) {
        checks.accountDisabled = true;
        checks.sectionDisabled = true;
    }
    return checks;
}

TOrder20TargetChecks Order20TargetChecks(bool accountFilled, bool sourceSectionFilled)
{
    TOrder20TargetChecks checks;
    // Either the account or the source section is enough to rule out the identifier, but the
    // target section is opened by the account alone.
    if (accountFilled || sourceSectionFilled)
        checks.identifierDisabled = true;
    else
        checks.identifierRequired = true;
    if (accountFilled)
        checks.sectionRequired = true;
    else
        checks.sectionDisabled = true;
    return checks;
}

bool Order20TextAllowed(const QString& text)
{
    // Empty text passes, as there is no character to refuse.
    for (const QChar c : text)
        if (!kOrder20AllowedChars.contains(c))
            return false;
    return true;
}

QString Order20AllowedCharsMessage(const QString& caption)
{
    return QStringLiteral("В поле \"%1\" могут содержаться только следующие символы:%2").arg(caption,
                                                                                            kOrder20AllowedChars);
}

bool Order20Incomplete(const QString& sourceId, const QString& targetId, const QString& sourceSection,
                       const QString& targetSection, const QString& account)
{
    // True when exactly one of the two is filled: identifiers "15" and "" make the order
    // incomplete at the first test.
    const auto one = [](const QString& a, const QString& b) { return a.isEmpty() != b.isEmpty(); };
    if (one(sourceId, targetId))
        return true;
    if (one(sourceSection, targetSection))
        return true;
    // Both sections are known to agree by now, so comparing the account with the source section
    // covers the target section as well.
    return one(account, sourceSection);
}

QString Order20IncompleteMessage()
{
    return QStringLiteral(
        "Должны быть заполнены либо идентификаторы разделов, либо счет и разделы списания и зачисления");
}

QString Order20OneAccountMessage()
{
    return QStringLiteral("Идентификаторы раздела списания и зачисления должны относится к одному счету депо");
}
