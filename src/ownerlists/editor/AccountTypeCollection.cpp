/*
 * Loads a person's accounts from the directory grouped by type, and answers whether the type or
 * code is unambiguous enough to be filled in. The type names are read once on construction, while
 * LoadData replaces the groups and must run before the two GetSingle methods can find anything.
 */
#include "ownerlists/editor/AccountTypeCollection.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"

#include <memory>

TAccountTypeCollection::TAccountTypeCollection()
{
    const std::unique_ptr<TKVBQuery> names = OpenParamQuery(
        QStringLiteral("select partad_code, display_value from v_partad_dicts_all_version where partad_dict_id = :P0"),
        {QStringLiteral("ACCT")});
    for (names->First(); !names->Eof(); names->Next())
        FAccountTypeNames.insert(names->FieldByName(QStringLiteral("partad_code")).AsString().trimmed(),
                                 names->FieldByName(QStringLiteral("display_value")).AsString().trimmed());
}

void TAccountTypeCollection::LoadData(const QString& codePerson)
{
    // The old groups go first, so a blank code leaves the collection empty.
    FItems.clear();
    if (codePerson.trimmed().isEmpty())
        return;
    // Accounts without a type sort first, so that they come before any type
    // begins and belong to none, whatever the server's default for NULLs.
    const std::unique_ptr<TKVBQuery> accounts = OpenParamQuery(
        QStringLiteral("select oa.account_code, oa.account_type from rd_owner_list ol "
                       "inner join rd_owner_account oa on ol.owner_list_id = oa.owner_list_id "
                       "where ol.person_code = :P0 order by oa.account_type nulls first, oa.account_code"),
        {codePerson.trimmed()});
    QString current;
    for (accounts->First(); !accounts->Eof(); accounts->Next()) {
        const QString type = accounts->FieldByName(QStringLiteral("account_type")).AsString().trimmed();
        // Grouping relies on the query's order by type. Rows (none, A), (01, B), (01, C), (03, D)
        // give 01 with B and C, and 03 with D; A equals the initial empty type, begins no group
        // and is dropped below.
        if (type != current) {
            FItems.push_back({type, {}});
            current = type;
        }
        if (!FItems.empty())
            FItems.back().AccountCodeList << accounts->FieldByName(QStringLiteral("account_code")).AsString().trimmed();
    }
}

bool TAccountTypeCollection::GetSingleAccountTC(QString& accountType, QString& accountCode) const
{
    accountType.clear();
    accountCode.clear();
    if (FItems.size() != 1)
        return false;
    accountType = FItems.front().AccountType;
    // One type with several codes still answers True, with the type set and the code left empty.
    if (FItems.front().AccountCodeList.size() == 1)
        accountCode = FItems.front().AccountCodeList.front();
    return true;
}

bool TAccountTypeCollection::GetSingleAccountC(const QString& accountType, QString& accountCode) const
{
    accountCode.clear();
    const TAccountTypeItem* found = nullptr;
    for (const TAccountTypeItem& item : FItems)
        if (item.AccountType.compare(accountType.trimmed(), Qt::CaseInsensitive) == 0)
            found = &item;
    // An unknown type and a type with several codes both answer False with an empty code.
    if (!found || found->AccountCodeList.size() != 1)
        return false;
    accountCode = found->AccountCodeList.front();
    return true;
}

QString TAccountTypeCollection::GetAccountTypeName(const QString& accountType) const
{
    // A code without a name gives an empty text.
    return FAccountTypeNames.value(accountType.trimmed());
}
