#pragma once

#include <QString>
#include <QStringList>

// The decisions of the plain account orders' pages (the depo account order,
// the blocking order and the list of where sections are opened), apart from
// their widgets.

// A depositor's depo accounts: the lookup (the code a bound value) and the
// dialog's caption.
struct TDepositorAccounts
{
    QString sql;
    QString caption;
};
TDepositorAccounts DepositorAccountsLookup(const QString& depositor);

// A blocking code and its reason: "1" (blocked) and "2" (lifted) take a
// reason, which is then required; any other code leaves the reason
// unavailable and empties it while the order is edited.
struct TBlockingReason
{
    bool enabled = false;
    bool required = false;
    bool cleared = true;
};
TBlockingReason BlockingReason(const QString& code);

// A blocking lifted by any of the codes asks for the lifted blocking's basis:
// its number painted required, its date required.
bool LiftsBlocking(const QStringList& codes);

// "Открывать разделы": "1" the depository, "2" sub-depositories, "3"
// everywhere.
inline const QString kOpenEverywhere = QStringLiteral("3");
// The depositories' list belongs to the sub-depositories' choice alone: it is
// shown for it, and a saved order of another choice keeps no depository lines.
bool ListsDepositories(const QString& openSections);
