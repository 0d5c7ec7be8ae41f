/*
 * Writes shareholders of an owner list into the directory of owners. PutOwnersToDirectory takes
 * the edit lock and walks the lists; for each accepted row PutShareholderToDirectory works on the
 * current shareholder and one shared TDBOwnerList. The write goes from parent to child: the owner
 * first, then its details, the account, the tax exemptions and the requisites, since each level
 * needs the id or the current row of the one above. The row helpers find or append a directory row
 * and leave it current, and the field copies then fill that row.
 */
#include "ownerlists/directory/OwnersToDirectory.h"

#include "core/ProgressService.h"
#include "core/data/ControlsDisabled.h"
#include "core/data/DataSet.h"
#include "core/data/DU.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "core/locks/CounterList.h"
#include "core/locks/ZeltLocks.h"
#include "directories/items/OwnerListData.h"
#include "ownerlists/model/DBOrder62.h"
#include "ownerlists/model/DictOrderCopy.h"
#include "ownerlists/model/DisabledFields.h"
#include "ownerlists/model/ManualEdit.h"

#include <cmath>

namespace {

QString PutText(const TDataSet& row, const char* field)
{
    return row.FieldByName(QLatin1String(field)).AsString().trimmed();
}

void PostPutRow(TDataSet& row)
{
    // A row that is neither being edited nor inserted has nothing to post and is left as it is.
    if (row.State() == dsEdit || row.State() == dsInsert)
        row.Post();
}

int NextDirectoryId(const char* counter)
{
    return GetCounterList()->GetNextID(QLatin1String(counter));
}

// The first row the dataset shows that the test accepts, made current; False
// (the current row left alone) when none does.
template <class TTest>
bool LocateDirectoryRow(TDataSet& data, TTest accepts)
{
    // The test gets a zero-based row for ValueAt, while SetRecNo counts from one, hence the added
    // 1. The scan itself does not move the cursor, but a test may, as the one in BankPropRow does.
    for (int row = 0; row < data.RecordCount(); ++row)
        if (accepts(row)) {
            data.SetRecNo(row + 1);
            return true;
        }
    return false;
}

QString RowValueText(const TDataSet& data, int row, const char* field)
{
    return data.ValueAt(row, data.FieldByName(QLatin1String(field)).Index()).toString().trimmed();
}

// The directory's owner of the shareholder's code, put into edit, or a new
// one; its id.
int OwnerRow(TKVBBatchQuery& owners, const QString& code)
{
    owners.CheckBrowseMode();
    const QString key = code.trimmed().toLower();
    // Both sides are trimmed and lowered, so " Ab1 " finds "AB1". A new owner stores the trimmed
    // code with its case kept.
    if (LocateDirectoryRow(owners, [&](int row) { return RowValueText(owners, row, "person_code").toLower() == key; })) {
        owners.Edit();
    } else {
        owners.Append();
        owners.FieldByName(QStringLiteral("owner_list_id")).SetValue(NextDirectoryId("owner_list_id"));
        owners.FieldByName(QStringLiteral("person_code")).SetValue(code.trimmed());
    }
    // Either branch leaves the owner unposted, in edit or insert, so the caller can copy the
    // fields into it and must post it afterwards.
    return owners.FieldByName(QStringLiteral("owner_list_id")).AsInteger();
}

// The owner's account of that type and code, made current, or a new one; its id.
int AccountRow(TKVBBatchQuery& accounts, int ownerId, const QString& type, const QString& code)
{
    accounts.CheckBrowseMode();
    // Unlike the owner's code, type and code are compared with case. The caller passes both
    // already trimmed, as RowValueText trims the directory's side.
    if (LocateDirectoryRow(accounts, [&](int row) {
            return RowValueText(accounts, row, "account_type") == type && RowValueText(accounts, row, "account_code") == code;
        }))
        return accounts.FieldByName(QStringLiteral("owner_account_id")).AsInteger();
    accounts.Append();
    const int id = NextDirectoryId("owner_account_id");
    accounts.FieldByName(QStringLiteral("owner_account_id")).SetValue(id);
    accounts.FieldByName(QStringLiteral("owner_list_id")).SetValue(ownerId);
    accounts.FieldByName(QStringLiteral("account_type")).SetValue(type);
    accounts.FieldByName(QStringLiteral("account_code")).SetValue(code);
    // A new account is posted at once, so found or new it is no longer in insert on return and the
    // caller has to call Edit before copying.
    accounts.Post();
    return id;
}

// The owner's requisites of the kind (and currency, but for ruble ones) bound
// to the account, made current; appended with the binding when there are none.
void BankPropRow(TDBOwnerList& directory, int ownerId, TBankPropType kind, const QString& currency,
                 const QString& accountType, const QString& accountCode)
{
    TKVBBatchQuery& bankProps = *directory.tblBankProp();
    TKVBBatchQuery& bindings = *directory.tblBankPropAcc();
    bankProps.CheckBrowseMode();
    const QString kindCode = BankPropTypeToCode(kind);
    const bool found = LocateDirectoryRow(bankProps, [&](int row) {
        if (RowValueText(bankProps, row, "bank_prop_type") != kindCode)
            return false;
        // Ruble requisites match whatever their currency; for the other kinds a row in another
        // currency is passed over even if it is bound to the account.
        if (kind != bptRuble && RowValueText(bankProps, row, "currency_c") != currency)
            return false;
        // The bindings follow the current requisites, so the row must be made current before its
        // bindings are read. A failed search therefore leaves the cursor moved, which does not
        // matter because a new row is appended then.
        bankProps.SetRecNo(row + 1);
        for (int binding = 0; binding < bindings.RecordCount(); ++binding)
            if (RowValueText(bindings, binding, "account_type") == accountType &&
                RowValueText(bindings, binding, "account_code") == accountCode)
                return true;
        return false;
    });
    if (found)
        return;
    bankProps.Append();
    const int id = NextDirectoryId("bank_prop_id");
    bankProps.FieldByName(QStringLiteral("bank_prop_id")).SetValue(id);
    bankProps.FieldByName(QStringLiteral("owner_list_id")).SetValue(ownerId);
    bankProps.FieldByName(QStringLiteral("bank_prop_type")).SetValue(kindCode);
    // The requisites are posted before the binding that carries their id. Without the binding the
    // next search for this account would not find them and would append another row.
    bankProps.Post();
    bindings.Append();
    bindings.FieldByName(QStringLiteral("bank_prop_acc_id")).SetValue(NextDirectoryId("bank_prop_acc_id"));
    bindings.FieldByName(QStringLiteral("bank_prop_id")).SetValue(id);
    bindings.FieldByName(QStringLiteral("account_type")).SetValue(accountType);
    bindings.FieldByName(QStringLiteral("account_code")).SetValue(accountCode);
    bindings.Post();
}

// Percent of the list's shareholders done, rounded up.
int ListProgress(const TDataSet& holders)
{
    // An empty set counts as done, which also avoids dividing by zero. Row 1 of 3 gives 33.3,
    // shown as 34.
    const int count = holders.RecordCount();
    return count > 0 ? int(std::ceil(100.0 * holders.RecNo() / count)) : 100;
}

} // namespace

bool LockDirectoryOfOwners(std::unique_ptr<TLock>& lock)
{
    // The lock is handed to the caller, who has to keep it until the last write is finished.
    return TLock::CreateLock(lock, ltDictEdit);
}

void PutShareholderToDirectory(TDBOrder62& order, TDBOwnerList& ownerList)
{
    TKVBADOClientDataSet& holders = order.tblShareholders();
    // With no current shareholder nothing is written and no manual-edit mark is dropped.
    if (holders.IsEmpty())
        return;
    holders.CheckBrowseMode();
    TKVBBatchQuery& owners = *ownerList.tblOwners();
    // These fields are kept out of the owner, account and requisites copies. The list is not const
    // because the requisites add two more names to it further down.
    QStringList except = DisabledFieldsOfShareholder(order, holders);

    // The owner comes first: its id is the parent key of the details and of a new account or
    // requisites row.
    const int ownerId = OwnerRow(owners, holders.FieldByName(QStringLiteral("sh_dtl_code")).AsString());
    // An owner found by a code of other case or blanks keeps his own code.
    const QStringList ownerExcept = except + QStringList{QStringLiteral("sh_dtl_code")};
    CopyRecordOrderToDict(tkOwner, owners, holders, ownerExcept);
    PostPutRow(owners);
    // The details follow the current owner, account and requisites by
    // themselves; a forced refilter would move those cursors to their first
    // rows.

    const struct
    {
        int kind;
        int set;
        TKVBBatchQuery* table;
    } details[] = {
        {tkRegDocs, o62PersonRegDocs, ownerList.tblPersonRegDoc()},
        {tkPhones, o62Phones, ownerList.tblPhone()},
        {tkCodes, o62Codes, ownerList.tblCodes()},
    };
    // The details are copied only after the owner is posted, and they hang on the owner's id,
    // whereas the tax exemptions below hang on the account's.
    for (const auto& detail : details)
        CopyRecordsOrderToDict(detail.kind, *detail.table, order.tbl(detail.set), {}, ownerId);

    const QString accountType = PutText(holders, "account_type");
    const QString accountCode = PutText(holders, "account_code");
    // Without an account the shareholder has nothing to bind an account row
    // or requisites to.
    if (!accountType.isEmpty() && !accountCode.isEmpty()) {
        TKVBBatchQuery& accounts = *ownerList.tblAccount();
        const int accountId = AccountRow(accounts, ownerId, accountType, accountCode);
        accounts.Edit();
        CopyRecordOrderToDict(tkAccount, accounts, holders, except);
        PostPutRow(accounts);
        CopyRecordsOrderToDict(tkTaxExempts, *ownerList.tblTaxExemption(), order.tbl(o62TaxExempts), {}, accountId);

        const TBankPropType kind = order.BankPropType();
        TKVBADOClientDataSet& documentBankProps = order.tbl(o62BankProps);
        // Ruble requisites lie in the shareholder's own row and count as present when it has a pay
        // account; currency ones lie in a separate table that must have a row. For any other kind
        // no requisites are written.
        const bool withBankProps = (kind == bptRuble && !PutText(holders, "pay_account_code").isEmpty()) ||
                                   (kind == bptCurrency && !documentBankProps.IsEmpty());
        if (withBankProps) {
            BankPropRow(ownerList, ownerId, kind, order.CurrencyCode(), accountType, accountCode);
            TKVBBatchQuery& bankProps = *ownerList.tblBankProp();
            // The directory's row keeps its own bank_prop_id, which its binding refers to. The
            // names are added only now, so the owner and account copies above are not affected by
            // them.
            except << QStringLiteral("bank_prop_id") << QStringLiteral("person_type");
            bankProps.Edit();
            if (kind == bptRuble) {
                CopyRecordOrderToDict(tkBankProps, bankProps, holders, except);
            } else {
                CopyRecordOrderToDict(tkBankProps, bankProps, documentBankProps, except);
                // The authorization text is taken from the shareholder's row even when the other
                // currency requisites come from their own table.
                bankProps.FieldByName(QStringLiteral("authorization_info"))
                    .SetValue(holders.FieldByName(QStringLiteral("authorization_info")).Value());
            }
            PostPutRow(bankProps);
        }
    }
    // SaveMakeManualEdit relies on the mark going away here: it then finds the next mark at the
    // same position.
    order.ManualEdit().UnMakeManualEdit();
    ownerList.UpdateChange();
}

bool PutOwnersToDirectory(TDBOrder62& order)
{
    // Declared first, the lock is destroyed last, after the directory data and the disabled
    // controls, on an early exit by an error too.
    std::unique_ptr<TLock> lock;
    if (!LockDirectoryOfOwners(lock))
        return false;
    ScopedProgressWindow progress;
    ShowProgressWindow(0, QString());
    TDBOwnerList ownerList(ThreadDU().prior());
    const TControlsDisabled<TDBOrder62> controlsOff(order);
    TKVBADOClientDataSet& lists = order.tblRegisterList();
    TKVBADOClientDataSet& holders = order.tblShareholders();
    for (lists.First(); !lists.Eof(); lists.Next()) {
        const TRegisterListCategory category = order.CurrentRegisterListCategory();
        // Two filters apply: a list of another category is skipped whole, and within an accepted
        // list, even a "REP" one, only the "ADD" shareholders are written.
        if (category != rlcAdd && category != rlcReplace)
            continue;
        for (holders.First(); !holders.Eof(); holders.Next()) {
            if (PutText(holders, "shareholder_category") != QLatin1String("ADD"))
                continue;
            ShowProgressWindow(ListProgress(holders), QString());
            PutShareholderToDirectory(order, ownerList);
        }
    }
    return true;
}
