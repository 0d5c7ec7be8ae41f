#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// The depo accounts of one owner of the directory of owners, grouped by
// account type, and the names of the account types: what the dialog taking an
// owner from the directory proposes for his type and number.
struct TAccountTypeItem
{
    QString AccountType;
    QStringList AccountCodeList;
};

class TAccountTypeCollection
{
public:
    // Reads the names of the account types (the "ACCT" dictionary of every
    // version; a later version's name of a code replaces an earlier one).
    TAccountTypeCollection();

    // The accounts of the owner of that code; none for an empty code.
    // Accounts without a type belong to no type and are left out.
    void LoadData(const QString& codePerson);
    // Exactly one type: it, and its account when it has only one (else empty).
    bool GetSingleAccountTC(QString& accountType, QString& accountCode) const;
    // The type (any case; the last group of it) has exactly one account: it.
    bool GetSingleAccountC(const QString& accountType, QString& accountCode) const;
    // The name of the type; empty for a code without one.
    QString GetAccountTypeName(const QString& accountType) const;

    const std::vector<TAccountTypeItem>& Items() const { return FItems; }

private:
    std::vector<TAccountTypeItem> FItems;
    QHash<QString, QString> FAccountTypeNames;
};
