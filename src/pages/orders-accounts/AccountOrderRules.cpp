/*
 * Turns codes and choices into plain values without touching widgets, so the page rules can apply
 * them to edits and rows.
 */
#include "pages/orders-accounts/AccountOrderRules.h"

TDepositorAccounts DepositorAccountsLookup(const QString& depositor)
{
    return {QStringLiteral("select * from accounts where person_code = :p0"),
        QStringLiteral("Счета депонента %1").arg(depositor)};
}

TBlockingReason BlockingReason(const QString& code)
{
    // Codes are compared as exact text: "01" or an empty code takes no reason.
    const bool takesReason = code == QLatin1String("1") || code == QLatin1String("2");
    return {.enabled = takesReason, .required = takesReason, .cleared = !takesReason};
}

bool LiftsBlocking(const QStringList& codes)
{
    return codes.contains(QStringLiteral("2"));
}

bool ListsDepositories(const QString& openSections)
{
    return openSections == QLatin1String("2");
}
