#pragma once

#include "directories/items/OwnersCollection.h"
#include "documents/codes/RegDocGroups.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class TIndexList;
class TKVBBatchQuery;

// The rows the identity documents, phones and codes of the directory's
// clients keep as their person type.
extern const QString sOwnerPersonType;

// The eight tables of the directory of owners, in the order of their
// snapshots' slots.
enum TSubstanceOwnerList {
    solOwner,
    solBankProp,
    solBankPropAcc,
    solAccount,
    solPersonRegDoc,
    solPhone,
    solTaxExemption,
    solCodes,
};

// The data of the directory of owners: its clients with their depo accounts
// and the accounts' tax exemptions, bank requisites and the accounts bound to
// them, identity documents, phones and codes, all edited in memory and written
// together. Each detail shows the rows of its master's current row: accounts,
// bank requisites, documents, phones and codes of the current client, tax
// exemptions of the current account, bindings of the current requisites.
//
// The grid's texts are computed: the state ("Да" for A, "Нет" for D, other
// codes as they are) and the client's first document (type, series, number
// and date), as the owners collection holds it; each document row shows its
// group by its type. The computed columns' values are the texts as read, for
// the grid's filter. The collection holds every client with the requisites
// by which two clients could be the same person; it is filled when the data
// is read, follows a confirmed client (RefreshOwnerItem), loses a deleted one
// and is read again when the changes are dropped.
//
// One instance at a time is the current one (CurrentDBOwnerList): the
// directory of owners makes it and frees it; the client editor and the
// questionnaires reach its tables through it.
class TDBOwnerList
{
public:
    explicit TDBOwnerList(const QSqlDatabase& connection);
    ~TDBOwnerList();
    TDBOwnerList(const TDBOwnerList&) = delete;
    TDBOwnerList& operator=(const TDBOwnerList&) = delete;

    TKVBBatchQuery* tblOwners() const { return FOwners.get(); }
    TKVBBatchQuery* tblBankProp() const { return FBankProp.get(); }
    TKVBBatchQuery* tblBankPropAcc() const { return FBankPropAcc.get(); }
    TKVBBatchQuery* tblAccount() const { return FAccount.get(); }
    TKVBBatchQuery* tblPersonRegDoc() const { return FPersonRegDoc.get(); }
    TKVBBatchQuery* tblPhone() const { return FPhone.get(); }
    TKVBBatchQuery* tblTaxExemption() const { return FTaxExemption.get(); }
    TKVBBatchQuery* tblCodes() const { return FCodes.get(); }
    TIndexList* IndexList() const { return FIndexList.get(); }
    // The eight queries, masters before their details.
    QList<TKVBBatchQuery*> Queries() const;

    // Whether the data changed: a pending change of a table or the flag the
    // editors set.
    bool Modified() const;
    void SetModified(bool modified) { FModified = modified; }

    // Writes every pending change in one transaction, details after their
    // masters and deletions before; a failure leaves the database and the
    // pending changes as they were. Clears Modified.
    void UpdateChange();
    // Drops every pending change and clears Modified.
    void CancelChange();

    // Deletes the current client with its phones, codes, documents, bank
    // requisites (with their bindings) and accounts (with their exemptions),
    // in that order, the client last.
    void DeleteOwner();
    // The current account's tax exemptions.
    void DeleteTaxExemptions();
    // The current bank requisites' account bindings.
    void DeleteBankPropAccs();
    // The current client's accounts (each with its exemptions), bank
    // requisites (each with its bindings), documents, phones and codes.
    void DeleteAccounts();
    void DeleteBankProps();
    void DeletePersonRegDocs();
    void DeletePhones();
    void DeleteShareholderDtlss();

    // Copies put back when an editor is cancelled, every value with the keys:
    // the client's with his bank requisites and their bindings, his accounts
    // and their exemptions, documents and phones (not his codes); the
    // questionnaire's with the documents and phones; the bank requisites'
    // with their bindings; the account's row.
    void SaveOwner();
    void RestoreOwner();
    void SaveAnket();
    void RestoreAnket();
    void SaveBankProp();
    void RestoreBankProp();
    void SaveAccount();
    void RestoreAccount();
    // The current client's item read again from his row and his first
    // document row, also before they are written.
    void RefreshOwnerItem();
    const TOwnerCollection& OwnersCollection() const { return FOwnersCollection; }

    // Posts pending edits and stops the tables' views following them, or lets
    // them follow again (the details then show the current rows' children).
    void DisableControls();
    void EnableControls();

    // Makes every detail show its master's current row's children again.
    void FollowMasters();

private:
    class TMasterLink;
    struct TRowCopy
    {
        QVariant key;
        QVariantList values;
        bool valid = false;
    };
    void Follow(TKVBBatchQuery& master, const char* masterKey, TKVBBatchQuery& detail, const char* detailKey,
                int& followed, bool force);
    void FollowAll(bool force);
    static TRowCopy CopyRow(TKVBBatchQuery& table, const char* key);
    static void PutRowBack(TKVBBatchQuery& table, const char* key, const TRowCopy& copy);
    void ShowComputedTexts();
    void FillOwnersCollection();

    std::unique_ptr<TKVBBatchQuery> FOwners;
    std::unique_ptr<TKVBBatchQuery> FAccount;
    std::unique_ptr<TKVBBatchQuery> FTaxExemption;
    std::unique_ptr<TKVBBatchQuery> FBankProp;
    std::unique_ptr<TKVBBatchQuery> FBankPropAcc;
    std::unique_ptr<TKVBBatchQuery> FPersonRegDoc;
    std::unique_ptr<TKVBBatchQuery> FPhone;
    std::unique_ptr<TKVBBatchQuery> FCodes;
    std::unique_ptr<TIndexList> FIndexList;
    std::unique_ptr<TMasterLink> FLink;
    TOwnerCollection FOwnersCollection;
    TRegDocGroups FDocGroups;
    bool FModified = false;
    bool FFollowing = false;
    int FFollowedOwner = -1;
    int FFollowedAccount = -1;
    int FFollowedBankProp = -1;
    // The snapshots of a client: bank requisites with their bindings,
    // accounts with their exemptions, documents, phones.
    struct TTreeCopy
    {
        QVariant parent;
        QVariant children;
        bool operator==(const TTreeCopy&) const = default;
    };
    struct TOwnerTree
    {
        std::vector<TTreeCopy> bankProps;
        std::vector<TTreeCopy> accounts;
        QVariant docs;
        QVariant phones;
        bool valid = false;
        bool operator==(const TOwnerTree&) const = default;
    };
    TOwnerTree SaveTree(bool whole);
    void RestoreTree(const TOwnerTree& tree, bool whole);
    std::vector<TTreeCopy> SaveParents(TKVBBatchQuery& parents, TKVBBatchQuery& children);
    void RestoreParents(TKVBBatchQuery& parents, TKVBBatchQuery& children, const std::vector<TTreeCopy>& saved);
    void DeleteParents(TKVBBatchQuery& parents, TKVBBatchQuery& children);

    TRowCopy FOwnerCopy;
    TOwnerTree FOwnerTree;
    TRowCopy FAnketCopy;
    TOwnerTree FAnketTree;
    TRowCopy FAccountCopy;
    TRowCopy FBankPropCopy;
    QVariant FBankPropAccCopy;
};

// The current data of the directory of owners; null when no directory is open.
TDBOwnerList* CurrentDBOwnerList();
void SetCurrentDBOwnerList(TDBOwnerList* list);
