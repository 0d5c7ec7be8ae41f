#pragma once

#include <QList>
#include <QSqlDatabase>

#include <memory>

class TIndexList;
class TKVBBatchQuery;

// The data of the transit participants directory: the participants with
// their registration documents (person type "DC", linked by the participant's
// id) and their personal accounts, all edited in memory and written together.
// The details show the rows of the current participant.
class TDBTranzitContragents
{
public:
    explicit TDBTranzitContragents(const QSqlDatabase& connection);
    ~TDBTranzitContragents();
    TDBTranzitContragents(const TDBTranzitContragents&) = delete;
    TDBTranzitContragents& operator=(const TDBTranzitContragents&) = delete;

    TKVBBatchQuery& tblTranzitContragents() const { return *FtblTranzitContragents; }
    TKVBBatchQuery& tblAccounts() const { return *FtblAccounts; }
    TKVBBatchQuery& tblPersonRegDocs() const { return *FtblPersonRegDocs; }
    // The key values handed to the list frames ("tranzit_contragent_id").
    TIndexList& IndexList() const { return *FIndexList; }
    // The three queries, participants first.
    QList<TKVBBatchQuery*> Queries() const;

    // Deletes the current participant with its registration documents and
    // accounts, and marks the data modified.
    void DeleteTC();
    // Writes the pending changes of the participants, registration documents
    // and accounts in one transaction; a failure leaves the database and the
    // pending changes as they were.
    void UpdateChange();
    // Drops every pending change.
    void CancelChange();
    // Whether something waits to be written: a deletion, a confirmed edit, or
    // any pending or unposted change of a row.
    bool Modified() const;
    void SetModified(bool modified) { FModified = modified; }

private:
    class TMasterLink;
    // Filters the details to the current participant.
    void FollowMaster();

    std::unique_ptr<TKVBBatchQuery> FtblTranzitContragents;
    std::unique_ptr<TKVBBatchQuery> FtblAccounts;
    std::unique_ptr<TKVBBatchQuery> FtblPersonRegDocs;
    std::unique_ptr<TIndexList> FIndexList;
    std::unique_ptr<TMasterLink> FMasterLink;
    int FFollowedId = -1;
    bool FModified = false;
};

// The one data object of the open transit participants directory, which its
// item editor works on; null while none is open.
TDBTranzitContragents* SharedTranzitContragents();
// Makes the data object the shared one (null: none); returns the one before.
TDBTranzitContragents* SetSharedTranzitContragents(TDBTranzitContragents* data);
