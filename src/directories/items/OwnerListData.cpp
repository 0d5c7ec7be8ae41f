/*
 * Holds the directory's eight tables in memory as batch queries and keeps the detail tables
 * filtered to the current rows of their masters. A notice from the clients, accounts or bank
 * requisites goes through TMasterLink to FollowAll, which refilters the details when a master's
 * key has changed. Deleting, saving and restoring work on the filtered rows, so the right master
 * row has to be current and followed before its details are touched. Beside the tables,
 * FOwnersCollection keeps an item per client, built from the client's row and first document.
 * Editors take copies with the Save methods and put them back with the matching Restore methods.
 */
#include "directories/items/OwnerListData.h"

#include "core/data/DataSet.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/RecordUtils.h"
#include "directories/requisites/PersonKinds.h"

#include <QHash>

#include <utility>

// The constructor's queries spell the same code out in their SQL, so the two have to change
// together.
const QString sOwnerPersonType = QStringLiteral("DO");

namespace {

// A plain pointer that owns nothing; the destructor of the list it points to resets it.
TDBOwnerList* gCurrent = nullptr;

// The table name is passed for the clients' query alone, whose select joins the documents and adds
// computed columns; the other queries read a single table. The query comes back already open.
std::unique_ptr<TKVBBatchQuery> OpenBatch_OwnerListData(const QSqlDatabase& connection, const QString& sql,
                                          const QString& table = QString())
{
    auto query = std::make_unique<TKVBBatchQuery>(connection);
    query->SetSQLText(sql);
    if (!table.isEmpty())
        query->SetUniqueTable(table);
    query->Open();
    return query;
}

// The key of the current row; 0 for none (no row, or a row without its key yet).
int CurrentKey(const TKVBBatchQuery& table, const char* key)
{
    if (!table.Active() || table.IsEmpty())
        return 0;
    const TField* field = table.FindField(QString::fromLatin1(key));
    return field && !field->IsNull() ? field->AsInteger() : 0;
}

// The details are changed only in browse state: a row still being edited is
// posted first, as the grid would when the user leaves it.
void Browse(TDataSet& table)
{
    if (table.State() == dsEdit || table.State() == dsInsert)
        table.Post();
}

// A row's values: the current row's as being edited, any other's as held.
class TRowValues
{
public:
    TRowValues(const TDataSet& data, int row) : m_data(data), m_row(row) {}
    // A row of -1 stands for no row: Value then gives an invalid variant and Text an empty text,
    // so callers need no check of their own.
    bool Exists() const { return m_row >= 0 && m_row < m_data.RecordCount(); }
    QVariant Value(const char* name) const
    {
        const TField* field = Exists() ? m_data.FindField(QLatin1String(name)) : nullptr;
        if (!field)
            return {};
        // RecNo counts from 1 and rows from 0, so with RecNo 3 it is row 2 that is read through
        // its field, unposted edits included.
        return m_row == m_data.RecNo() - 1 ? field->Value() : m_data.ValueAt(m_row, field->Index());
    }
    QString Text(const char* name) const { return Value(name).toString().trimmed(); }

private:
    const TDataSet& m_data;
    int m_row;
};

// The client's item from his row and his first document's row (none: a row
// that does not exist). The name falls back on the short one, as the
// questionnaires' warnings show the client.
void SetOwnerItem(TOwnerItem& item, const TRowValues& owner, const TRowValues& doc)
{
    QString name = owner.Text("name");
    if (name.isEmpty())
        name = owner.Text("short_name");
    item.SetValue(StrToRegDocType(owner.Text("person_type")), owner.Text("person_code"), name, owner.Text("ogrn"),
                  owner.Text("inn"), owner.Text("iin"), doc.Text("doc_type"), doc.Text("doc_ser"),
                  doc.Text("doc_num"), doc.Value("doc_date").toDateTime());
}

// Mirrors the case expression in the clients' SQL, so that the text shown for an edited state
// matches the text read for the same code. A new code needs both places changed.
QString StateText(const QString& state)
{
    if (state == QLatin1String("A"))
        return QStringLiteral("Да");
    if (state == QLatin1String("D"))
        return QStringLiteral("Нет");
    return state;
}

} // namespace

// Passes the masters' notices on to the list. Each kind of notice ends in the same unforced
// FollowAll, which compares keys first, so a notice that leaves the current keys as they were
// refilters nothing.
class TDBOwnerList::TMasterLink : public IDataSetObserver
{
public:
    explicit TMasterLink(TDBOwnerList& owner) : m_owner(owner) {}
    void CurrentRowChanged(TDataSet&, int) override { m_owner.FollowAll(false); }
    void RowChanged(TDataSet&, int) override { m_owner.FollowAll(false); }
    // A removed row is followed by the new current row's notice: until then
    // the dataset's current row is not yet one of its rows.
    void DataSetReset(TDataSet&) override { m_owner.FollowAll(false); }

private:
    TDBOwnerList& m_owner;
};

TDBOwnerList::TDBOwnerList(const QSqlDatabase& connection)
    // The computed columns hold the texts as read, so that the grid's filter
    // finds them; what the grid shows follows the edits (ShowComputedTexts).
    : FOwners(OpenBatch_OwnerListData(connection,
                                      QStringLiteral("select o.*, case o.state when 'A' then 'Да' when 'D' then 'Нет' "
                                                     "else o.state end as state_str, d.doc_type, d.doc_ser, d.doc_num, "
                                                     "d.doc_date from rd_owner_list o left join lateral (select "
                                                     "r.doc_type, r.doc_ser, r.doc_num, r.doc_date from "
                                                     "person_reg_docs r where r.person_type = 'DO' and r.person_id = "
                                                     "o.owner_list_id order by r.person_reg_doc_id limit 1) d on true "
                                                     "order by o.person_code, o.owner_list_id"),
                                      QStringLiteral("rd_owner_list"))),
      FAccount(OpenBatch_OwnerListData(connection,
                         QStringLiteral("select * from rd_owner_account order by owner_list_id, owner_account_id"))),
      FTaxExemption(OpenBatch_OwnerListData(
          connection, QStringLiteral("select * from rd_tax_exemption order by owner_account_id, tax_exemption_id"))),
      FBankProp(OpenBatch_OwnerListData(connection, QStringLiteral("select * from rd_bank_prop order by owner_list_id, bank_prop_id"))),
      FBankPropAcc(OpenBatch_OwnerListData(connection,
                             QStringLiteral("select * from rd_bank_prop_acc order by bank_prop_id, bank_prop_acc_id"))),
      FPersonRegDoc(OpenBatch_OwnerListData(connection,
                                            QStringLiteral("select *, cast(null as varchar(4)) as doc_group from "
                                                           "person_reg_docs where person_type = 'DO' "
                                                           "order by person_id, person_reg_doc_id"))),
      FPhone(OpenBatch_OwnerListData(connection,
                       QStringLiteral("select * from phones where person_type = 'DO' order by person_id, phone_id"))),
      FCodes(OpenBatch_OwnerListData(connection, QStringLiteral("select * from ol_codes where person_type = 'DO' "
                                                  "order by person_id, ol_codes_id"))),
      FIndexList(std::make_unique<TIndexList>()), FLink(std::make_unique<TMasterLink>(*this))
{
    // The order matters: filling the collection takes the filter off the documents, and the forced
    // follow after it puts the filters on. The observer is attached last, so the notices raised by
    // these steps don't reach the link.
    ShowComputedTexts();
    FillOwnersCollection();
    FollowAll(true);
    for (TKVBBatchQuery* master : {FOwners.get(), FAccount.get(), FBankProp.get()})
        master->AddObserver(FLink.get());
}

TDBOwnerList::~TDBOwnerList()
{
    // Members are destroyed in reverse order, FLink before the tables, so the link has to be
    // detached here while both still exist.
    for (TKVBBatchQuery* master : {FOwners.get(), FAccount.get(), FBankProp.get()})
        master->RemoveObserver(FLink.get());
    // Another list may have been made current in the meantime; its pointer must stay.
    if (gCurrent == this)
        gCurrent = nullptr;
}

void TDBOwnerList::ShowComputedTexts()
{
    FOwners->FieldByName(QStringLiteral("state_str")).OnGetText = [](const TField& field, bool) {
        return StateText(field.DataSet().FieldByName(QStringLiteral("state")).AsString().trimmed());
    };
    using TItemText = QString (*)(const TOwnerItem&);
    // The lambdas capture nothing and so convert to plain function pointers, which the loop below
    // copies into the handlers. A new document column needs an entry here and a column in the
    // clients' query.
    static const std::pair<const char*, TItemText> kDocumentColumns[] = {
        {"doc_type", [](const TOwnerItem& i) { return i.DocType; }},
        {"doc_ser", [](const TOwnerItem& i) { return i.DocSer; }},
        {"doc_num", [](const TOwnerItem& i) { return i.DocNum; }},
        {"doc_date",
         [](const TOwnerItem& i) {
             // An invalid date shows as an empty text.
             return i.DocDate.isValid() ? i.DocDate.date().toString(QStringLiteral("dd.MM.yyyy")) : QString();
         }},
    };
    for (const auto& [column, text] : kDocumentColumns)
        FOwners->FieldByName(QLatin1String(column)).OnGetText = [this, text](const TField& field, bool) {
            const int id = field.DataSet().FieldByName(QStringLiteral("owner_list_id")).AsInteger();
            // The item is found by the client's key, not by row number, so sorting or filtering
            // doesn't matter. A client without an item yet shows empty document texts.
            const int index = FOwnersCollection.IndexOf(id);
            return index < 0 ? QString() : text(FOwnersCollection.Item(index));
        };
    // The group is looked up by the row's type, so that it follows a type
    // just changed.
    FPersonRegDoc->FieldByName(QStringLiteral("doc_group")).OnGetText = [this](const TField& field, bool) {
        const QString type = field.DataSet().FieldByName(QStringLiteral("doc_type")).AsString();
        return TRegDocGroups::Text(FDocGroups.GroupOf(type));
    };
}

void TDBOwnerList::FillOwnersCollection()
{
    FOwnersCollection.Clear();
    // Every client's documents, not the current client's alone: the caller
    // makes the details follow again.
    Browse(*FPersonRegDoc);
    FPersonRegDoc->SetFiltered(false);
    // Maps a client's key to the row of the first document. The query orders by person and
    // document key, so the first row met wins: persons 7, 7, 9 in rows 0 to 2 give 7 -> 0 and 9 ->
    // 2.
    QHash<int, int> firstDoc;
    const int person = FPersonRegDoc->FieldByName(QStringLiteral("person_id")).Index();
    for (int row = 0; row < FPersonRegDoc->RecordCount(); ++row) {
        const int id = FPersonRegDoc->ValueAt(row, person).toInt();
        if (!firstDoc.contains(id))
            firstDoc.insert(id, row);
    }
    const int key = FOwners->FieldByName(QStringLiteral("owner_list_id")).Index();
    for (int row = 0; row < FOwners->RecordCount(); ++row) {
        const int id = FOwners->ValueAt(row, key).toInt();
        // A client without documents gets row -1, which leaves the document part of the item
        // empty.
        SetOwnerItem(FOwnersCollection.ItemOf(id), TRowValues(*FOwners, row),
                     TRowValues(*FPersonRegDoc, firstDoc.value(id, -1)));
    }
}

void TDBOwnerList::RefreshOwnerItem()
{
    if (!FOwners->Active() || FOwners->IsEmpty())
        return;
    // The documents must be filtered to this client first, because row 0 of the filtered table is
    // then taken as the client's first document.
    FollowAll(false);
    const int id = CurrentKey(*FOwners, "owner_list_id");
    SetOwnerItem(FOwnersCollection.ItemOf(id), TRowValues(*FOwners, FOwners->RecNo() - 1),
                 TRowValues(*FPersonRegDoc, 0));
}

QList<TKVBBatchQuery*> TDBOwnerList::Queries() const
{
    // This order is used for writing and cancelling and differs from that of TSubstanceOwnerList,
    // so a position here must not be used as a slot there.
    return {FOwners.get(),      FAccount.get(), FTaxExemption.get(), FBankProp.get(),
            FBankPropAcc.get(), FPersonRegDoc.get(), FPhone.get(),   FCodes.get()};
}

namespace {

void ShowChildrenOf(TKVBBatchQuery& detail, const char* detailKey, int id)
{
    // The row being edited is posted before the filter changes, since the new filter may hide it.
    // For client 42 the filter of the accounts becomes "owner_list_id = 42".
    Browse(detail);
    detail.SetFiltered(false);
    detail.SetFilter(QStringLiteral("%1 = %2").arg(QLatin1String(detailKey)).arg(id));
    detail.SetFiltered(true);
}

} // namespace

void TDBOwnerList::Follow(TKVBBatchQuery& master, const char* masterKey, TKVBBatchQuery& detail, const char* detailKey,
                          int& followed, bool force)
{
    // The key last followed is kept by the caller, one variable for each detail. A master without
    // rows gives 0, which is followed like any other key; the initial -1 differs from it, so the
    // first call refilters even then.
    const int id = CurrentKey(master, masterKey);
    if (!force && id == followed)
        return;
    followed = id;
    ShowChildrenOf(detail, detailKey, id);
}

// Brings the details in line with the current rows, from the top down: first those of the client,
// then the exemptions and bindings one level below. Without force a level is refiltered when its
// master's key differs from the one last followed; with force both levels are.
void TDBOwnerList::FollowAll(bool force)
{
    // Refiltering a detail that is itself a master calls back here.
    if (FFollowing)
        return;
    FFollowing = true;
    try {
        const int owner = CurrentKey(*FOwners, "owner_list_id");
        if (force || owner != FFollowedOwner) {
            FFollowedOwner = owner;
            ShowChildrenOf(*FAccount, "owner_list_id", owner);
            ShowChildrenOf(*FBankProp, "owner_list_id", owner);
            for (TKVBBatchQuery* detail : {FPersonRegDoc.get(), FPhone.get(), FCodes.get()})
                ShowChildrenOf(*detail, "person_id", owner);
            // New filters on the accounts and requisites may have moved their current rows, so the
            // level below is refiltered whatever keys were remembered.
            force = true;
        }
        // These two read the current account and requisites, so they must come after those tables
        // have been filtered for the client.
        Follow(*FAccount, "owner_account_id", *FTaxExemption, "owner_account_id", FFollowedAccount, force);
        Follow(*FBankProp, "bank_prop_id", *FBankPropAcc, "bank_prop_id", FFollowedBankProp, force);
    } catch (...) {
        // Left set, the flag would make every later FollowAll return at once, and the details
        // would stay on the old rows.
        FFollowing = false;
        throw;
    }
    FFollowing = false;
}

void TDBOwnerList::FollowMasters()
{
    FollowAll(true);
}

bool TDBOwnerList::Modified() const
{
    return FModified || HasPendingUpdates(Queries());
}

void TDBOwnerList::UpdateChange()
{
    // If writing throws, the lines after it don't run and the modified flag keeps its value.
    ApplyUpdatesInOrder(Queries());
    FModified = false;
    FollowAll(true);
}

void TDBOwnerList::CancelChange()
{
    for (TKVBBatchQuery* query : Queries())
        query->CancelBatch();
    FModified = false;
    // The clients refreshed or deleted since are as they were again.
    FillOwnersCollection();
    FollowAll(true);
}

void TDBOwnerList::DeleteTaxExemptions()
{
    // The deletion takes the rows the filter shows. Posting the account and following it again
    // makes sure these are its own exemptions and not those of an account shown before.
    Browse(*FAccount);
    FollowAll(true);
    DeleteAllRecords(*FTaxExemption);
}

void TDBOwnerList::DeleteBankPropAccs()
{
    Browse(*FBankProp);
    FollowAll(true);
    DeleteAllRecords(*FBankPropAcc);
}

// Empties a master table of the current client together with its details. Each round takes the
// first parent left, follows it so that the filter shows its children, deletes these and then the
// parent, so no child is left behind without its parent. The loop ends when the filtered parent
// table is empty; other clients' rows are hidden by the filter and stay.
void TDBOwnerList::DeleteParents(TKVBBatchQuery& parents, TKVBBatchQuery& children)
{
    Browse(*FOwners);
    FollowAll(true);
    parents.Cancel();
    while (!parents.IsEmpty()) {
        parents.First();
        FollowAll(true);
        DeleteAllRecords(children);
        parents.Delete();
    }
    FollowAll(true);
}

void TDBOwnerList::DeleteAccounts()
{
    DeleteParents(*FAccount, *FTaxExemption);
}

void TDBOwnerList::DeleteBankProps()
{
    DeleteParents(*FBankProp, *FBankPropAcc);
}

void TDBOwnerList::DeletePersonRegDocs()
{
    Browse(*FOwners);
    DeleteAllRecords(*FPersonRegDoc);
}

void TDBOwnerList::DeletePhones()
{
    Browse(*FOwners);
    DeleteAllRecords(*FPhone);
}

void TDBOwnerList::DeleteShareholderDtlss()
{
    Browse(*FOwners);
    DeleteAllRecords(*FCodes);
}

void TDBOwnerList::DeleteOwner()
{
    if (FOwners->IsEmpty())
        return;
    // The parts below are found through the client's key, so the client's row is posted and
    // followed before anything is deleted.
    Browse(*FOwners);
    FollowAll(true);
    DeletePhones();
    DeleteShareholderDtlss();
    DeletePersonRegDocs();
    DeleteBankProps();
    DeleteAccounts();
    // A deleted client is no one's double any more.
    FOwnersCollection.Remove(CurrentKey(*FOwners, "owner_list_id"));
    // The client goes after its details, and after the collection has read its key: once the row
    // is deleted, another client or none is current.
    FOwners->Delete();
    FollowAll(true);
}

// Copies each parent row shown together with its children. Moving to a parent makes the link
// refilter the children, so DataSetToVarArray sees those of that parent alone. With three accounts
// and the second current, rows 1, 2 and 3 are visited and row 2 is made current again.
std::vector<TDBOwnerList::TTreeCopy> TDBOwnerList::SaveParents(TKVBBatchQuery& parents, TKVBBatchQuery& children)
{
    std::vector<TTreeCopy> saved;
    Browse(parents);
    Browse(children);
    // The editor's current row stays current.
    const int current = parents.RecNo();
    for (int row = 1; row <= parents.RecordCount(); ++row) {
        parents.SetRecNo(row);
        TTreeCopy copy;
        copy.parent = RecordToVarArray(parents);
        DataSetToVarArray(children, copy.children);
        saved.push_back(copy);
    }
    // An empty table has no row to go back to.
    if (current > 0)
        parents.SetRecNo(current);
    return saved;
}

void TDBOwnerList::RestoreParents(TKVBBatchQuery& parents, TKVBBatchQuery& children,
                                  const std::vector<TTreeCopy>& saved)
{
    // Rows are not matched one by one: what is there now is deleted and the saved rows are
    // appended in their old order.
    DeleteParents(parents, children);
    for (const TTreeCopy& copy : saved) {
        parents.Append();
        VarArrayToRecordAll(parents, copy.parent);
        parents.Post();
        // The parent is posted with its saved key first; following it then points the children's
        // filter at that key before its children are put in.
        FollowAll(false);
        RestoreDataSetRows(children, copy.children, QString(), {}, {}, QString());
    }
    parents.First();
}

// Copies the current client's details. With whole set the bank requisites and accounts are
// included with their children; otherwise just documents and phones are taken. Without a client
// the tree stays invalid, which RestoreTree takes as nothing to do. Pending edits in the details
// are posted on the way.
TDBOwnerList::TOwnerTree TDBOwnerList::SaveTree(bool whole)
{
    TOwnerTree tree;
    // The client's row may be being edited or inserted by its editor: it is
    // left so, the details follow it by themselves.
    if (!FOwners->Active() || FOwners->IsEmpty())
        return tree;
    if (whole) {
        tree.bankProps = SaveParents(*FBankProp, *FBankPropAcc);
        tree.accounts = SaveParents(*FAccount, *FTaxExemption);
    }
    Browse(*FPersonRegDoc);
    Browse(*FPhone);
    DataSetToVarArray(*FPersonRegDoc, tree.docs);
    DataSetToVarArray(*FPhone, tree.phones);
    tree.valid = true;
    return tree;
}

void TDBOwnerList::RestoreTree(const TOwnerTree& tree, bool whole)
{
    // A tree as it was is left alone: a cancelled editor that changed
    // nothing leaves nothing to save.
    if (!tree.valid || SaveTree(whole) == tree)
        return;
    FollowAll(true);
    // The same flag must be given as when the tree was saved: a tree saved without the whole part
    // has empty lists here, and restoring them would delete the client's requisites and accounts.
    if (whole) {
        RestoreParents(*FBankProp, *FBankPropAcc, tree.bankProps);
        RestoreParents(*FAccount, *FTaxExemption, tree.accounts);
    }
    RestoreDataSetRows(*FPersonRegDoc, tree.docs, QString(), {}, {}, QString());
    RestoreDataSetRows(*FPhone, tree.phones, QString(), {}, {}, QString());
    FollowAll(true);
}

// Copies the values by field position, so a copy fits just the table it was taken from. An empty
// or closed table gives an invalid copy, which PutRowBack ignores.
TDBOwnerList::TRowCopy TDBOwnerList::CopyRow(TKVBBatchQuery& table, const char* key)
{
    TRowCopy copy;
    if (!table.Active() || table.IsEmpty())
        return copy;
    copy.key = table.FieldByName(QString::fromLatin1(key)).Value();
    for (int i = 0; i < table.FieldCount(); ++i)
        copy.values << table.Fields(i).Value();
    copy.valid = true;
    return copy;
}

// Finds the copied row by its key and writes back the values that differ. An unchanged row is left
// without a new edit, so cancelling an untouched editor adds no pending change.
void TDBOwnerList::PutRowBack(TKVBBatchQuery& table, const char* key, const TRowCopy& copy)
{
    if (!copy.valid)
        return;
    const QString keyName = QString::fromLatin1(key);
    // An edit open on another row is posted, which frees the table to move to the copied one. An
    // edit on the copied row itself stays open and is settled below.
    if (table.State() == dsEdit || table.State() == dsInsert) {
        if (table.FieldByName(keyName).Value() != copy.key)
            table.Post();
    }
    // When the row is no longer there, nothing is put back.
    if (table.State() == dsBrowse && (table.IsEmpty() || table.FieldByName(keyName).Value() != copy.key))
        if (!table.Locate(keyName, copy.key))
            return;
    // Read-only fields count in this comparison too, though the writing loop below passes over
    // them.
    bool differs = false;
    for (int i = 0; i < table.FieldCount() && i < copy.values.size(); ++i)
        if (table.Fields(i).Value() != copy.values.at(i))
            differs = true;
    if (!differs) {
        // The edit holds the copied values already, so it is dropped instead of being posted as a
        // change.
        if (table.State() == dsEdit)
            table.Cancel();
        return;
    }
    // A row still in edit or insert takes the values as it is; just a row in browse state has to
    // be opened first.
    if (table.State() == dsBrowse)
        table.Edit();
    for (int i = 0; i < table.FieldCount() && i < copy.values.size(); ++i) {
        TField& field = table.Fields(i);
        if (!field.ReadOnly() && field.Value() != copy.values.at(i))
            field.SetValue(copy.values.at(i));
    }
    table.Post();
}

void TDBOwnerList::SaveOwner()
{
    FOwnerCopy = CopyRow(*FOwners, "owner_list_id");
    FOwnerTree = SaveTree(true);
}

void TDBOwnerList::RestoreOwner()
{
    // The client's row comes first, because the tree is restored into the details of whichever
    // client is current.
    PutRowBack(*FOwners, "owner_list_id", FOwnerCopy);
    // Only over the client the copy was taken of.
    if (FOwnerCopy.valid && !FOwners->IsEmpty() && FOwners->FieldByName(QStringLiteral("owner_list_id")).Value() == FOwnerCopy.key) {
        RestoreTree(FOwnerTree, true);
        // A questionnaire confirmed inside the cancelled editor refreshed the item.
        RefreshOwnerItem();
    }
    // With the copies emptied, a second call finds nothing valid and changes nothing.
    FOwnerCopy = TRowCopy();
    FOwnerTree = TOwnerTree();
}

// The questionnaire has its own copies apart from SaveOwner's, so one opened inside the client's
// editor can be cancelled without losing the copy that editor still needs.
void TDBOwnerList::SaveAnket()
{
    FAnketCopy = CopyRow(*FOwners, "owner_list_id");
    FAnketTree = SaveTree(false);
}

void TDBOwnerList::RestoreAnket()
{
    // Works like RestoreOwner, but leaves the bank requisites and accounts as they are, since
    // SaveAnket didn't copy them.
    PutRowBack(*FOwners, "owner_list_id", FAnketCopy);
    if (FAnketCopy.valid && !FOwners->IsEmpty() && FOwners->FieldByName(QStringLiteral("owner_list_id")).Value() == FAnketCopy.key) {
        RestoreTree(FAnketTree, false);
        RefreshOwnerItem();
    }
    FAnketCopy = TRowCopy();
    FAnketTree = TOwnerTree();
}

void TDBOwnerList::SaveAccount()
{
    // The exemptions are not part of this copy, so RestoreAccount puts back the account's own
    // fields alone.
    FAccountCopy = CopyRow(*FAccount, "owner_account_id");
}

void TDBOwnerList::RestoreAccount()
{
    PutRowBack(*FAccount, "owner_account_id", FAccountCopy);
}

void TDBOwnerList::SaveBankProp()
{
    FBankPropCopy = CopyRow(*FBankProp, "bank_prop_id");
    // An open edit is posted first, so that the copy of the bindings includes it.
    Browse(*FBankPropAcc);
    DataSetToVarArray(*FBankPropAcc, FBankPropAccCopy);
}

void TDBOwnerList::RestoreBankProp()
{
    PutRowBack(*FBankProp, "bank_prop_id", FBankPropCopy);
    // Without a copied row there are no requisites the saved bindings could belong to, so they are
    // not touched.
    if (!FBankPropCopy.valid)
        return;
    FollowAll(true);
    // The bindings come back as they were, with their own keys.
    RestoreDataSetRows(*FBankPropAcc, FBankPropAccCopy, QString(), {}, {}, QString());
}

void TDBOwnerList::DisableControls()
{
    // The edits are posted while the views still follow; after that the tables can be worked
    // through without the views moving along. Each call is paired with EnableControls.
    PostPendingEdits({FOwners.get(), FAccount.get(), FTaxExemption.get(), FBankProp.get(), FBankPropAcc.get(),
                      FPersonRegDoc.get(), FPhone.get(), FCodes.get()});
    for (TKVBBatchQuery* query : Queries())
        query->DisableControls();
}

void TDBOwnerList::EnableControls()
{
    for (TKVBBatchQuery* query : Queries())
        query->EnableControls();
    // Forced, so that the details match the current rows whatever was moved or changed in between.
    FollowAll(true);
}

TDBOwnerList* CurrentDBOwnerList()
{
    return gCurrent;
}

void SetCurrentDBOwnerList(TDBOwnerList* list)
{
    // Ownership stays with the caller, and null is accepted for no current list.
    gCurrent = list;
}
