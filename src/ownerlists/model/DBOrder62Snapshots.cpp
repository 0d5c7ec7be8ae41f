// Value snapshots of an owner list's rows: nested value lists through which
// the editor undoes an edit of a shareholder and the document manager moves
// register lists between documents. Restored rows always take new keys.
//
//   row            the values of the row's fields in field order
//   detail rows    a list of row snapshots, or an invalid value for none
//   block type     [row, pledgee documents, pledgee phones, pledgee e-mails]
//   blocked row    [row, block types]
//   balance        [row, blocked rows, frozen rows, storage-place rows]
//   shareholder    [row, registration documents, phones, tax exemptions,
//                   balances, codes, currency bank requisites]
//   register list  [row, shareholders]
//   bank props     [row with its upper-case field names, bank requisites]
#include "ownerlists/model/DBOrder62.h"

#include "core/data/IndexList.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/RecordUtils.h"
#include "ownerlists/model/ShareholderCodes.h"
#include "ownerlists/services/CorpActionQueries.h"

namespace {

QVariant RowsOf(TDataSet& data)
{
    QVariant rows;
    DataSetToVarArray(data, rows);
    return rows;
}

// An index past the end yields an invalid QVariant, whose toList() is empty. A balance saved as
// just [row, blocked rows] therefore still restores: indexes 2 and 3 simply hand an invalid value
// to RestoreRows.
QVariant Element(const QVariantList& list, int index)
{
    return index < list.size() ? list.at(index) : QVariant();
}

// The shareholder's account and ruble payment requisites.
const QStringList kPayeeFields = {
    QStringLiteral("account_type"), QStringLiteral("account_code"),  QStringLiteral("pay_name"),
    QStringLiteral("pay_inn"),      QStringLiteral("pay_add_info"),  QStringLiteral("bank_name"),
    QStringLiteral("bank_city"),    QStringLiteral("ruic"),          QStringLiteral("bank_corr_code"),
    QStringLiteral("pay_account_code"),
};

// Columns an in-place restore leaves alone. The row keeps its own ids, because its detail rows are
// linked by ol_shareholder_id and it hangs on its list by ol_register_id.
const QStringList kHolderKeys = {QStringLiteral("ol_register_id"), QStringLiteral("ol_shareholder_id"),
                                 QStringLiteral("shareholder_category")};

} // namespace

// Captures the balance the cursor stands on. The loops set no filter of their own, so each detail
// set must already show just the rows of its master's current row. The walk leaves the blocked and
// block type cursors at the end.
QVariant TDBOrder62::SaveBalanceSnapshot()
{
    QVariantList blocked;
    TKVBADOClientDataSet& blocks = tbl(o62Blocked);
    for (blocks.First(); !blocks.Eof(); blocks.Next()) {
        QVariantList types;
        TKVBADOClientDataSet& blockTypes = tbl(o62BlockType);
        // The three pledgee sets are read inside the loop because their contents change with the
        // current block type.
        for (blockTypes.First(); !blockTypes.Eof(); blockTypes.Next())
            types << QVariant(QVariantList{ClientRecordToVarArray(blockTypes), RowsOf(tbl(o62IdentDocs)),
                                           RowsOf(tbl(o62PledgeePhones)), RowsOf(tbl(o62PledgeeEmails))});
        blocked << QVariant(QVariantList{ClientRecordToVarArray(blocks), types});
    }
    return QVariantList{ClientRecordToVarArray(tblSecBalances()), blocked, RowsOf(tbl(o62Frozen)),
                        RowsOf(tbl(o62StoragePlace))};
}

// Moves the balance cursor over the current shareholder's balances, so a caller that needs its
// position must keep it itself.
QVariant TDBOrder62::SaveSecBalances()
{
    QVariantList balances;
    TKVBADOClientDataSet& data = tblSecBalances();
    for (data.First(); !data.Eof(); data.Next())
        balances << SaveBalanceSnapshot();
    data.First();
    return balances;
}

// The positions are a contract with RestoreHolderDetails, which reads indexes 1 to 6 by number. A
// new detail set belongs at the end, so that older indexes keep their meaning.
QVariant TDBOrder62::SaveHolderSnapshot()
{
    return QVariantList{ClientRecordToVarArray(tblShareholders()), RowsOf(tbl(o62PersonRegDocs)),
                        RowsOf(tbl(o62Phones)),                     RowsOf(tbl(o62TaxExempts)),
                        SaveSecBalances(),                          RowsOf(tbl(o62Codes)),
                        RowsOf(tbl(o62BankProps))};
}

QVariant TDBOrder62::SaveShareholder()
{
    // Settles a pending edit first, so that the snapshot holds posted values.
    tblShareholders().CheckBrowseMode();
    // The invalid result is what RestoreSavedShareholder takes as "nothing to restore".
    if (tblShareholders().IsEmpty())
        return QVariant();
    return SaveHolderSnapshot();
}

QVariant TDBOrder62::SaveRegisterList()
{
    TKVBADOClientDataSet& lists = tblRegisterList();
    lists.CheckBrowseMode();
    // Passing this invalid value to RestoreRegisterList still deletes the present lists; it then
    // adds none.
    if (lists.IsEmpty())
        return QVariant();
    QVariantList all;
    for (lists.First(); !lists.Eof(); lists.Next()) {
        QVariantList holders;
        TKVBADOClientDataSet& data = tblShareholders();
        for (data.First(); !data.Eof(); data.Next())
            holders << SaveHolderSnapshot();
        all << QVariant(QVariantList{ClientRecordToVarArray(lists), holders});
    }
    lists.First();
    return all;
}

QVariant TDBOrder62::SaveBankProp()
{
    // Saved together with the field names, since RestoreBankProp later picks out single columns
    // instead of writing the whole row.
    return QVariantList{RecordToVarArray(tblShareholders()), RowsOf(tbl(o62BankProps))};
}

void TDBOrder62::RestoreRows(int set, const QVariant& rows, int masterId)
{
    const TOrder62SetDef& def = Order62SetDef(set);
    // Requisite rows keep the key their new-row handler gives them.
    const bool ownKey = set == o62BankProps;
    RestoreDataSetRows(tbl(set), rows, ownKey ? QString() : QLatin1String(def.key),
                       ownKey ? QStringList{QLatin1String(def.key)} : QStringList(),
                       {QLatin1String(def.link), masterId}, QLatin1String(def.key));
}

// Appends one row under a new key and returns that key, so that the caller can hang the next level
// on it.
int TDBOrder62::RestoreRow(int set, const QVariant& values, int masterId)
{
    const TOrder62SetDef& def = Order62SetDef(set);
    TKVBADOClientDataSet& data = tbl(set);
    data.Append();
    // This also writes the saved key and link, so both must be overwritten afterwards. In the
    // reverse order the row would end up with its old ids.
    VarArrayToRecordAll(data, values);
    const int id = NewId(set);
    data.FieldByName(QLatin1String(def.key)).SetValue(id);
    data.FieldByName(QLatin1String(def.link)).SetValue(masterId);
    data.Post();
    return id;
}

// Replaces the shareholder's balances, working from the top down because children need their
// parent's new key. If a balance gets key 500, its blocked, frozen and storage-place rows are
// linked to 500, whatever id the snapshot held. An invalid or empty value just removes the present
// balances.
void TDBOrder62::RestoreBalanceTrees(const QVariant& balances, int holderId)
{
    DeleteRows(o62SecBalances);
    for (const QVariant& saved : balances.toList()) {
        const QVariantList balance = saved.toList();
        const int balanceId = RestoreRow(o62SecBalances, Element(balance, 0), holderId);
        for (const QVariant& savedBlock : Element(balance, 1).toList()) {
            const QVariantList block = savedBlock.toList();
            const int blockedId = RestoreRow(o62Blocked, Element(block, 0), balanceId);
            for (const QVariant& savedType : Element(block, 1).toList()) {
                const QVariantList type = savedType.toList();
                const int typeId = RestoreRow(o62BlockType, Element(type, 0), blockedId);
                RestoreRows(o62IdentDocs, Element(type, 1), typeId);
                RestoreRows(o62PledgeePhones, Element(type, 2), typeId);
                RestoreRows(o62PledgeeEmails, Element(type, 3), typeId);
            }
        }
        RestoreRows(o62Frozen, Element(balance, 2), balanceId);
        RestoreRows(o62StoragePlace, Element(balance, 3), balanceId);
    }
}

// Expects the shareholder row to be written already; element 0 is not used here. With balances
// false the present balances stay untouched, while the other five detail sets are still restored.
void TDBOrder62::RestoreHolderDetails(const QVariantList& holder, int holderId, bool balances)
{
    RestoreRows(o62PersonRegDocs, Element(holder, 1), holderId);
    RestoreRows(o62Phones, Element(holder, 2), holderId);
    RestoreRows(o62TaxExempts, Element(holder, 3), holderId);
    if (balances)
        RestoreBalanceTrees(Element(holder, 4), holderId);
    RestoreRows(o62Codes, Element(holder, 5), holderId);
    RestoreRows(o62BankProps, Element(holder, 6), holderId);
}

// Reads the id from the current row, so call it after ol_shareholder_id has its final value and
// before the row is posted.
void TDBOrder62::RenewShareholderCode()
{
    TKVBADOClientDataSet& holders = tblShareholders();
    holders.FieldByName(QStringLiteral("shareholder_code"))
        .SetValue(AppendIdToCode(holders.FBNS(QStringLiteral("sh_dtl_code")),
                                 holders.FBNI(QStringLiteral("ol_shareholder_id"))));
}

void TDBOrder62::RestoreSavedShareholder(const QVariant& holder)
{
    TKVBADOClientDataSet& holders = tblShareholders();
    if (!holder.isValid() || holders.IsEmpty())
        return;
    const QVariantList saved = holder.toList();
    VarArrayToRecordExcept(holders, Element(saved, 0), kHolderKeys);
    // The saved code is replaced by one built from the restored sh_dtl_code and the id this row
    // kept.
    if (FChangeShareholderCode)
        RenewShareholderCode();
    holders.Post();
    RestoreHolderDetails(saved, CurrentId(o62Shareholders), true);
}

void TDBOrder62::RestoreSavedShareholderAnket(const QVariant& holder)
{
    TKVBADOClientDataSet& holders = tblShareholders();
    if (!holder.isValid() || holders.IsEmpty())
        return;
    const QVariantList saved = holder.toList();
    // Thirteen columns keep their current values: the three keys and the ten payee columns.
    VarArrayToRecordExcept(holders, Element(saved, 0), kHolderKeys + kPayeeFields);
    holders.Post();
    RestoreHolderDetails(saved, CurrentId(o62Shareholders), false);
}

void TDBOrder62::RestoreSecBalances(const QVariant& balances, int personId)
{
    RestoreBalanceTrees(balances, personId);
}

void TDBOrder62::RestoreBankProp(const QVariant& bankProp)
{
    TKVBADOClientDataSet& holders = tblShareholders();
    // The snapshot is checked first, so an invalid one never puts the row into edit.
    if (!bankProp.isValid() || !TryEdit(holders))
        return;
    const QVariantList saved = bankProp.toList();
    VarArrayToClientRecordFields(holders, Element(saved, 0), kPayeeFields);
    holders.Post();
    const QVariant rows = Element(saved, 1);
    // A snapshot without requisite rows leaves the present ones in place.
    if (rows.isValid() && !rows.toList().isEmpty())
        RestoreRows(o62BankProps, rows, CurrentId(o62Shareholders));
}

void TDBOrder62::RestoreRegisterList(const QVariant& lists)
{
    DisableControls();
    try {
        DeleteRegisterList();
        // With FDocId at -1 the list keeps its saved doc_id and ol_register_id; otherwise it joins
        // this document under a new id.
        const bool ownDocument = FDocId != -1;
        const bool order62 = ownDocument && IsOrder62Document(FDocId);
        TKVBADOClientDataSet& registerLists = tblRegisterList();
        for (const QVariant& savedList : lists.toList()) {
            const QVariantList list = savedList.toList();
            registerLists.Append();
            VarArrayToRecordAll(registerLists, Element(list, 0));
            if (ownDocument) {
                registerLists.FieldByName(QStringLiteral("doc_id")).SetValue(FDocId);
                registerLists.FieldByName(QStringLiteral("ol_register_id")).SetValue(NewId(o62RegisterList));
                if (registerLists.FBNS(QStringLiteral("register_list_category")).isEmpty())
                    registerLists.FieldByName(QStringLiteral("register_list_category")).SetValue(QStringLiteral("ADD"));
                if (order62)
                    registerLists.FieldByName(QStringLiteral("depo_acc_c")).Clear();
            }
            registerLists.Post();
            // Read after the post, so it is right for a new id and a kept one alike.
            const int listId = CurrentId(o62RegisterList);
            TKVBADOClientDataSet& holders = tblShareholders();
            for (const QVariant& savedHolder : Element(list, 1).toList()) {
                const QVariantList holder = savedHolder.toList();
                holders.Append();
                VarArrayToRecordAll(holders, Element(holder, 0));
                // Must precede RenewShareholderCode, which builds the code from this id.
                holders.FieldByName(QStringLiteral("ol_shareholder_id")).SetValue(NewId(o62Shareholders));
                holders.FieldByName(QStringLiteral("ol_register_id")).SetValue(listId);
                if (FChangeShareholderCode)
                    RenewShareholderCode();
                holders.Post();
                RestoreHolderDetails(holder, CurrentId(o62Shareholders), true);
            }
        }
    } catch (...) {
        // Controls are enabled on both ways out, to balance DisableControls. Rows already deleted
        // or posted are not rolled back here.
        EnableControls();
        throw;
    }
    EnableControls();
}
