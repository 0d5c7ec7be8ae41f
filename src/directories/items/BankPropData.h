#pragma once

#include "directories/items/BankPropRules.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class TDataSet;
class TIndexList;
class TKVBBatchQuery;

// The owner's datasets the bank requisites work on, as the directory of owners
// keeps them: the owner's requisites, the account bindings of the current
// requisites (the dataset may hold those of other requisites too, hidden by its
// filter), the owner's depo accounts and the keys shared by the owner's lists.
// None is owned.
struct TBankPropDataSets
{
    TKVBBatchQuery* BankProps = nullptr;
    TKVBBatchQuery* BankPropAccounts = nullptr;
    TKVBBatchQuery* Accounts = nullptr;
    TIndexList* IndexList = nullptr;
};

// The requisites the dataset shows with their currencies, pending edits
// included; the dataset does not move.
std::vector<TBankPropKindRow> BankPropKindRows(TDataSet& bankProps);

// Every binding the dataset holds, also those its filter hides. The filter is
// lifted for the walk and put back; the current row stays current, and a row
// being edited is edited again afterwards, still counting as changed.
std::vector<TBankPropBindingRow> AllBankPropBindingRows(TDataSet& bindings);

// Whether the owner's depo account is bound, by any binding but the one of
// ignoredBindingId (-1: none), to requisites of the owner of the currency
// currencyCode (an empty one is "RUB"). The datasets do not move.
bool AccountBoundToOtherBankProp(const TBankPropDataSets& data, const QString& accountCode, const QString& accountType,
                                 const QString& currencyCode, int ignoredBindingId);

// A copy of the current requisites row with the bindings shown for it, so that
// an editor closed without OK can put both back.
class TBankPropSnapshot
{
public:
    bool Saved() const { return m_saved; }
    void Save(const TBankPropDataSets& data);
    // The bindings shown now are deleted and the saved ones put in their place
    // with their keys; the requisites row gets its saved values. Nothing
    // without a saved copy.
    void Restore(const TBankPropDataSets& data);

private:
    bool m_saved = false;
    QVariant m_bankProp;
    QStringList m_bindingFields;
    std::vector<QVariantList> m_bindings;
};
