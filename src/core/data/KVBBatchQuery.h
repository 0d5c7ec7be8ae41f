#pragma once

#include "core/data/KVBADOQuery.h"

#include <memory>
#include <vector>

// How a query writes its rows: not at all (ltReadOnly), each row as it is posted
// or deleted (ltOptimistic), or only when UpdateBatch is called, the changes
// staying pending in memory until then (ltBatchOptimistic).
enum TADOLockType { ltReadOnly, ltOptimistic, ltBatchOptimistic };
// Which rows a query shows besides its filter text: all that are not deleted
// (fgNone), or only those with a pending change, deleted ones included
// (fgPendingRecords).
enum TFilterGroup { fgNone, fgPendingRecords };
// What UpdateBatch writes: the current row's pending change or all of them.
enum TAffectRecords { arCurrent, arAll };
// The pending change of a row.
enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

// The workstation's query in batch mode: document pages and directories edit
// their rows in memory and write them when the user saves. Besides the query's
// own behaviour it keeps every row's pending change, shows its rows through a
// filter (a text of conditions and a filter group), and writes the pending
// changes in one transaction (a savepoint when the caller has one open): a
// failure leaves the database and every pending change as they were.
//
// The filter is the dataset's own (RowFilter.h, TDataSet::RowPasses),
// applied to the rows kept here. Changing the filter re-reads the shown rows
// from memory: the current row stays where it is still shown, the field
// objects are made anew (keeping their captions, formats and text handlers),
// and bookmarks taken before are no longer valid.
class TKVBBatchQuery : public TKVBADOQuery
{
public:
    TKVBBatchQuery();
    explicit TKVBBatchQuery(const QSqlDatabase& connection);
    ~TKVBBatchQuery() override;

    // ltBatchOptimistic unless set; ltReadOnly also makes the query read-only.
    TADOLockType LockType() const { return m_lockType; }
    void SetLockType(TADOLockType lockType);

    TFilterGroup FilterGroup() const { return m_filterGroup; }
    void SetFilterGroup(TFilterGroup group);

    // The pending change of the current row (usUnmodified without a row).
    TUpdateStatus UpdateStatus() const;
    // The value the current row's field had when it was read or last written
    // (NULL for a new row); a name that is not a field raises EDatabaseError.
    QVariant OriginalValue(const QString& fieldName) const;
    // True when any row holds a pending change (a pending edit is not counted).
    bool HasPendingChanges() const;
    // Writes pending changes: with arAll all of them (deletions first, then changed
    // rows, then new ones, each in row order); with arCurrent the current row's.
    // A pending edit is posted first. Written rows become unchanged and take the
    // values the database gave back; deleted rows leave the query.
    void UpdateBatch(TAffectRecords affect = arAll);
    // Drops every pending change: a pending edit is cancelled, new rows leave
    // the query, changed and deleted rows show their values as read again.
    void CancelBatch();
    // Exchanges the places of two shown rows (0-based): each keeps its values,
    // its key and its pending change; the current row stays on the row it was on.
    void ExchangeRows(int first, int second);

    void SetActive(bool active) override;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void InternalPost(TRowChange& change) override;
    void InternalDelete(const QVector<QVariant>& values) override;
    // Shows again the rows that the filter lets through, keeping the current row.
    void Refilter() override;
    bool HidesFilteredRows() const override { return false; }

private:
    friend class TBatchState;
    struct TRow;

    // Shows the rows again (fields made anew with what was set on them); the row of
    // keepKey becomes current, else the row at fallbackPosition (when not -1).
    void Reshow(quint64 keepKey, int fallbackPosition);
    // The key of the current row, 0 without one.
    quint64 CurrentKey() const;
    bool Shown(const TRow& row) const;
    void WriteRows(const std::vector<int>& rows);

    TADOLockType m_lockType = ltBatchOptimistic;
    TFilterGroup m_filterGroup = fgNone;
    std::vector<TFieldDef> m_defs;
    std::vector<TRow> m_rows;
    // The rows shown, as positions in m_rows, in the order shown.
    std::vector<int> m_shown;
    bool m_refiltering = false;
    quint64 m_nextKey = 1;
};

// The pending changes of several batch queries, kept so that a failed write can put
// them back as they were.
class TBatchState
{
public:
    explicit TBatchState(const std::vector<TKVBBatchQuery*>& queries);
    ~TBatchState();
    TBatchState(const TBatchState&) = delete;
    TBatchState& operator=(const TBatchState&) = delete;
    // Puts every query's rows and pending changes back and shows them again.
    void Restore();

private:
    struct TSaved;
    std::vector<TSaved> m_saved;
};

// The transaction that a batch write runs in on a connection: its own, or a
// savepoint when one is open already. Rolled back unless committed.
class TBatchTransaction
{
public:
    explicit TBatchTransaction(const QSqlDatabase& connection);
    ~TBatchTransaction();
    TBatchTransaction(const TBatchTransaction&) = delete;
    TBatchTransaction& operator=(const TBatchTransaction&) = delete;
    void Commit();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
