// Adding, copying and deleting register lists and shareholders of an owner
// list, with everything that hangs under them.
#include "ownerlists/model/DBOrder62.h"

#include "core/Exceptions.h"
#include "core/data/DataSetClone.h"
#include "core/data/IndexList.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/RecordUtils.h"

namespace {

// The sets under a row of each set, in the order they are emptied before the
// row goes. A balance's storage-place rows go with it: left behind they would
// keep the balance from being deleted.
struct TChildren
{
    int set;
    std::initializer_list<int> children;
};

// Each entry covers one level; the deeper levels are reached because DeleteRows looks its own set
// up here again. A set without an entry, such as o62Phones, is emptied row by row with nothing
// looked for below it.
const TChildren kChildren[] = {
    {o62RegisterList, {o62Shareholders}},
    {o62Shareholders, {o62Phones, o62PersonRegDocs, o62SecBalances, o62TaxExempts, o62Codes, o62BankProps}},
    {o62SecBalances, {o62Blocked, o62Frozen, o62StoragePlace}},
    {o62Blocked, {o62BlockType}},
    {o62BlockType, {o62IdentDocs, o62PledgeePhones, o62PledgeeEmails}},
};

} // namespace

// Works on the current row of the set, and counts on each child set showing just the rows that
// belong to that row.
void TDBOrder62::DeleteChildren(int set)
{
    for (const TChildren& c : kChildren)
        if (c.set == set)
            for (int child : c.children)
                DeleteRows(child);
}

// Calls itself through DeleteChildren until the lowest sets are reached. For o62Blocked it empties
// o62BlockType, and before each row of that the identity documents, phones and e-mails under it.
void TDBOrder62::DeleteRows(int set)
{
    TKVBADOClientDataSet& data = tbl(set);
    // A row still being entered or edited is dropped first, so the emptiness test sees only what
    // is left to delete.
    data.Cancel();
    while (!data.IsEmpty()) {
        data.First();
        // Shareholders go through DeleteShareholder so that the count handler runs for each one
        // removed.
        if (set == o62Shareholders) {
            DeleteShareholder();
            continue;
        }
        DeleteChildren(set);
        data.Delete();
    }
}

void TDBOrder62::AddRegisterList(TRegisterListCategory category)
{
    TKVBADOClientDataSet& lists = tblRegisterList();
    lists.Append();
    lists.FieldByName(QStringLiteral("doc_id")).SetValue(FDocId);
    lists.FieldByName(QStringLiteral("ol_register_id")).SetValue(NewId(o62RegisterList));
    lists.FieldByName(QStringLiteral("register_list_category")).SetValue(RegisterListCategoryToStr(category));
    lists.Post();
}

// With postData false the new row stays open for the caller to fill and post, and it gets no
// balances. The count handler is called in both cases.
void TDBOrder62::AddShareholder(TShareholderCategory category, bool postData)
{
    TKVBADOClientDataSet& holders = tblShareholders();
    const int listId = CurrentId(o62RegisterList);
    holders.Append();
    holders.FieldByName(QStringLiteral("ol_register_id")).SetValue(listId);
    holders.FieldByName(QStringLiteral("ol_shareholder_id")).SetValue(NewId(o62Shareholders));
    holders.FieldByName(QStringLiteral("shareholder_category")).SetValue(ShareholderCategoryToStr(category));
    if (postData)
        holders.Post();
    if (OnShareholdersCountChange)
        OnShareholdersCountChange();
    // Balances are added after the post, as they take the id of the current shareholder.
    if (postData)
        ShareholderRefreshRest();
}

void TDBOrder62::ShareholderRefreshRest()
{
    TDataSetClone& rests = tblClone(o62OrderRest);
    TKVBADOClientDataSet& balances = tblSecBalances();
    if (rests.RecordCount() == balances.RecordCount())
        return;
    // The balances are read by row number, without moving their cursor. RecordCount is asked again
    // for each rest, so a balance just appended is found when a later rest has the same code.
    const int codeField = balances.FieldByName(QStringLiteral("proprietary_security_code")).Index();
    for (rests.First(); !rests.Eof(); rests.Next()) {
        const QString code = rests.FieldByName(QStringLiteral("security_code")).AsString();
        bool found = false;
        for (int row = 0; row < balances.RecordCount() && !found; ++row)
            found = balances.ValueAt(row, codeField).toString() == code;
        if (!found)
            AppendOneSecurityToSecBalance(rests, true);
    }
}

// The balance belongs to the current shareholder and starts with a quantity of 0; the rest gives
// only the description of the security.
void TDBOrder62::AppendOneSecurityToSecBalance(const TDataSet& rest, bool mustPost)
{
    TKVBADOClientDataSet& balances = tblSecBalances();
    const auto restText = [&rest](const char* name) { return rest.FieldByName(QLatin1String(name)).AsString(); };
    const int holderId = CurrentId(o62Shareholders);
    balances.Append();
    const auto set = [&balances](const char* name, const QVariant& value) {
        balances.FieldByName(QLatin1String(name)).SetValue(value);
    };
    set("ol_shareholder_id", holderId);
    set("ol_sec_balance_id", NewId(o62SecBalances));
    // A rest known only by its registration number leaves both the code and the issuer unset.
    if (!restText("security_code").isEmpty()) {
        set("proprietary_security_code", restText("security_code"));
        set("ps_issuer", QStringLiteral("TESK"));
    }
    set("state_reg_num", restText("state_regi"));
    set("state_reg_date", rest.FieldByName(QStringLiteral("reg_date")).Value());
    set("isin_identifier", restText("isin_code"));
    set("short_name", restText("short_name"));
    set("security_classification", restText("sec_class"));
    set("security_category", restText("sec_cat"));
    set("total_quantity", QStringLiteral("0"));
    if (mustPost)
        balances.Post();
}

void TDBOrder62::CopyShareholder(TShareholderCategory category)
{
    TKVBADOClientDataSet& holders = tblShareholders();
    if (holders.IsEmpty())
        throw Exception(QStringLiteral("TDBOrder62.CopyShareholder: Отсутствуе исходная запись"));
    // Taken before AddShareholder, which makes the new row the current one.
    const QVariant values = ClientRecordToVarArray(holders);
    AddShareholder(category, true);
    // The new row keeps its own key, its list and the category asked for. The balances it has come
    // from AddShareholder with zero quantities, not from the source shareholder.
    CopyVarArrayToRecordExcept(holders, values,
                               {QStringLiteral("ol_register_id"), QStringLiteral("ol_shareholder_id"),
                                QStringLiteral("shareholder_category")});
}

void TDBOrder62::DeleteShareholder()
{
    TKVBADOClientDataSet& holders = tblShareholders();
    // Cancelling can remove a row that was never posted, so the set is tested for emptiness only
    // afterwards.
    holders.Cancel();
    if (holders.IsEmpty())
        return;
    DeleteChildren(o62Shareholders);
    holders.Delete();
    if (OnShareholdersCountChange)
        OnShareholdersCountChange();
}

void TDBOrder62::DeleteOneRegisterList()
{
    TKVBADOClientDataSet& lists = tblRegisterList();
    lists.Cancel();
    if (lists.IsEmpty())
        return;
    // The shareholders go first, each with its own children, while the list is still the current
    // row.
    DeleteRows(o62Shareholders);
    lists.Delete();
}

void TDBOrder62::DeleteRegisterList()
{
    TKVBADOClientDataSet& lists = tblRegisterList();
    lists.Cancel();
    while (!lists.IsEmpty()) {
        lists.First();
        DeleteOneRegisterList();
    }
}

void TDBOrder62::DeleteFullOrder()
{
    DeleteRegisterList();
    DeleteAllRecords(tblOrderRest());
    if (FOrder62)
        DeleteAllRecords(*FOrder62);
}

// Leaves the cursor on the first list of the category, or on a new one if there is none.
void TDBOrder62::LocateToDefaultRegisterList(TRegisterListCategory category)
{
    TKVBADOClientDataSet& lists = tblRegisterList();
    const QString code = RegisterListCategoryToStr(category);
    for (lists.First(); !lists.Eof(); lists.Next())
        if (lists.FBNS(QStringLiteral("register_list_category")) == code)
            return;
    AddRegisterList(category);
}

// The shareholders shown are those of the current list, so the lists are walked until one has
// some, and the cursor is then put back.
bool TDBOrder62::ShareHolderExists()
{
    TKVBADOClientDataSet& lists = tblRegisterList();
    if (lists.IsEmpty())
        return false;
    const TBookmark kept = lists.GetBookmark();
    bool exists = false;
    for (lists.First(); !lists.Eof() && !exists; lists.Next())
        exists = !tblShareholders().IsEmpty();
    lists.GotoBookmark(kept);
    return exists;
}
