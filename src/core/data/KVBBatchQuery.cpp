/*
 * Keeps a query's rows in memory with their pending changes and writes them to the database
 * together. Opening reads the rows into m_rows, and m_shown lists which of them the dataset
 * displays and in what order; in batch mode posting and deleting change these two lists and
 * nothing else. UpdateBatch hands the changed rows to WriteRows, which runs them under a
 * TBatchTransaction and puts a TBatchState snapshot back on failure. When the displayed set has to
 * be built again, Reshow closes and opens the dataset from memory and finds the current row by its
 * key, because positions in both lists move.
 */
#include "core/data/KVBBatchQuery.h"

#include "core/data/FieldDefs.h"
#include "core/data/PgCopy.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <utility>

namespace {

const QString BatchSavepoint = QStringLiteral("zelt_batch");
// SQLSTATE of a savepoint asked for outside a transaction.
const QString NoActiveTransaction = QStringLiteral("25P01");

void Run(const QSqlDatabase& db, const QString& sql)
{
    AwaitPgCopyInFlight();
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw SqlErrorOf(q.lastError(), sql);
}

} // namespace

// A row as held in memory, including rows deleted but not yet written. The key stays with the row
// while its position changes, and 0 is kept free to mean no row. For a pending insert original is
// empty, so its old values read as NULL; changed has one flag per field.
struct TKVBBatchQuery::TRow
{
    quint64 key = 0;
    QVector<QVariant> values;
    QVector<QVariant> original; // as read or last written
    QVector<bool> changed;
    TUpdateStatus status = usUnmodified;
};

TKVBBatchQuery::TKVBBatchQuery() = default;

TKVBBatchQuery::TKVBBatchQuery(const QSqlDatabase& connection)
    : TKVBADOQuery(connection)
{
}

TKVBBatchQuery::~TKVBBatchQuery() = default;

void TKVBBatchQuery::SetLockType(TADOLockType lockType)
{
    m_lockType = lockType;
    SetReadOnly(lockType == ltReadOnly);
}

void TKVBBatchQuery::SetFilterGroup(TFilterGroup group)
{
    if (m_filterGroup == group)
        return;
    m_filterGroup = group;
    if (Filtered())
        Refilter();
}

TUpdateStatus TKVBBatchQuery::UpdateStatus() const
{
    const int row = CurrentRow();
    if (row < 0 || row >= int(m_shown.size()) || State() == dsInsert)
        return State() == dsInsert ? usInserted : usUnmodified;
    return m_rows[size_t(m_shown[size_t(row)])].status;
}

QVariant TKVBBatchQuery::OriginalValue(const QString& fieldName) const
{
    const TField& field = FieldByName(fieldName);
    const int row = CurrentRow();
    if (State() == dsInsert || row < 0 || row >= int(m_shown.size()))
        return {};
    const TRow& r = m_rows[size_t(m_shown[size_t(row)])];
    return r.original.value(field.Index());
}

bool TKVBBatchQuery::HasPendingChanges() const
{
    // Looks at m_rows rather than m_shown, so changes on filtered-out and deleted rows count too.
    return std::any_of(m_rows.begin(), m_rows.end(), [](const TRow& r) { return r.status != usUnmodified; });
}

bool TKVBBatchQuery::Shown(const TRow& row) const
{
    if (!Filtered())
        return row.status != usDeleted;
    // The pending group drops unmodified rows and keeps deleted ones; the plain group drops only
    // the deleted ones. The condition text is then tested against the present values, so an edited
    // row can drop out or come in at the next Reshow.
    if (m_filterGroup == fgPendingRecords ? row.status == usUnmodified : row.status == usDeleted)
        return false;
    return RowPasses(row.values);
}

quint64 TKVBBatchQuery::CurrentKey() const
{
    const int position = CurrentRow();
    return position >= 0 && position < int(m_shown.size()) ? m_rows[size_t(m_shown[size_t(position)])].key : 0;
}

void TKVBBatchQuery::ExchangeRows(int first, int second)
{
    CheckActive();
    CheckBrowseMode();
    const int shown = int(m_shown.size());
    if (first < 0 || second < 0 || first >= shown || second >= shown)
        throw EDatabaseError(QStringLiteral("Строка вне набора данных"));
    if (first == second)
        return;
    // The key is taken before the swap: whole TRow entries change places while m_shown stays as it
    // is, so afterwards the same position would name the other row.
    const quint64 kept = CurrentKey();
    std::swap(m_rows[size_t(m_shown[size_t(first)])], m_rows[size_t(m_shown[size_t(second)])]);
    Reshow(kept, CurrentRow());
}

void TKVBBatchQuery::Refilter()
{
    if (!Active())
        return;
    CheckBrowseMode();
    Reshow(CurrentKey(), -1);
}

void TKVBBatchQuery::Reshow(quint64 keepKey, int fallbackPosition)
{
    // The fields are made anew: what callers set on them goes over to the new ones.
    struct TLook
    {
        QString name, label, displayFormat, editFormat, validChars;
        bool visible;
        bool readOnly;
        std::function<QString(const TField&, bool)> getText;
        std::function<void(TField&, const QString&)> setText;
    };
    std::vector<TLook> looks;
    for (int i = 0; i < FieldCount(); ++i) {
        const TField& f = Fields(i);
        looks.push_back(TLook{f.FieldName(), f.DisplayLabel() == f.FieldName() ? QString() : f.DisplayLabel(),
                              f.DisplayFormat(), f.EditFormat(), f.ValidChars(), f.Visible(), f.ReadOnly(),
                              f.OnGetText, f.OnSetText});
    }
    // With the flag set, InternalOpen fills the dataset from m_rows and InternalClose keeps them.
    // TDataSet::SetActive is named outright because the override here would, with a filter on,
    // call Refilter and come back into this method. The flag is also cleared on an exception, or
    // the next real open would show old rows instead of running the query.
    m_refiltering = true;
    try {
        TDataSet::SetActive(false);
        TDataSet::SetActive(true);
    } catch (...) {
        m_refiltering = false;
        throw;
    }
    m_refiltering = false;
    for (const TLook& look : looks) {
        TField* f = FindField(look.name);
        if (!f)
            continue;
        f->SetDisplayLabel(look.label);
        f->SetDisplayFormat(look.displayFormat);
        f->SetEditFormat(look.editFormat);
        f->SetValidChars(look.validChars);
        f->SetVisible(look.visible);
        f->SetReadOnly(look.readOnly);
        f->OnGetText = look.getText;
        f->OnSetText = look.setText;
    }
    for (size_t i = 0; i < m_shown.size(); ++i) {
        if (keepKey != 0 && m_rows[size_t(m_shown[i])].key == keepKey) {
            SetRecNo(int(i) + 1);
            return;
        }
    }
    // Record numbers start at 1 while positions start at 0. With position 5 and only 3 rows left,
    // min(5, 2) + 1 selects record 3, the last one.
    if (fallbackPosition >= 0 && RecordCount() > 0)
        SetRecNo(std::min(fallbackPosition, RecordCount() - 1) + 1);
}

void TKVBBatchQuery::SetActive(bool active)
{
    if (active == Active())
        return;
    TKVBADOQuery::SetActive(active);
    if (active && Filtered())
        Refilter();
}

void TKVBBatchQuery::InternalOpen()
{
    if (m_refiltering) {
        DefineFields(m_defs);
        m_shown.clear();
        // m_shown and the dataset's rows grow in step, so a dataset position can index m_shown
        // directly. Methods such as CurrentKey and UpdateStatus rely on this.
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (Shown(m_rows[i])) {
                m_shown.push_back(int(i));
                AppendRow(m_rows[i].values);
            }
        }
        return;
    }
    TKVBADOQuery::InternalOpen();
    m_defs = FieldDefsOf(*this);
    m_rows.clear();
    m_shown.clear();
    for (int r = 0; r < RecordCount(); ++r) {
        TRow row;
        row.key = m_nextKey++;
        for (int f = 0; f < FieldCount(); ++f)
            row.values << ValueAt(r, f);
        row.original = row.values;
        row.changed = QVector<bool>(FieldCount(), false);
        m_rows.push_back(std::move(row));
        m_shown.push_back(r);
    }
}

void TKVBBatchQuery::InternalClose()
{
    if (!m_refiltering) {
        m_rows.clear();
        m_shown.clear();
        m_defs.clear();
    }
    TKVBADOQuery::InternalClose();
}

void TKVBBatchQuery::InternalPost(TRowChange& change)
{
    if (m_lockType == ltReadOnly)
        throw EDatabaseError(QStringLiteral("Невозможно изменить набор данных только для чтения"));
    const int position = CurrentRow();
    // Outside batch mode the database is written first: if it refuses, the exception leaves m_rows
    // and m_shown untouched.
    if (m_lockType != ltBatchOptimistic)
        TKVBADOQuery::InternalPost(change);
    if (change.inserting) {
        TRow row;
        row.key = m_nextKey++;
        row.values = change.values;
        row.changed = change.changed;
        row.changed.resize(FieldCount());
        row.status = m_lockType == ltBatchOptimistic ? usInserted : usUnmodified;
        if (row.status == usUnmodified)
            row.original = row.values;
        // The new row goes before the row it was inserted in front of.
        int at = int(m_rows.size());
        if (position >= 0 && position < int(m_shown.size()))
            at = m_shown[size_t(position)];
        m_rows.insert(m_rows.begin() + at, std::move(row));
        // Positions from the insertion point on move up by one. With m_shown 0, 2, 3 and an insert
        // in front of position 1, at is 2: the list becomes 0, 3, 4 and then takes the new row as
        // 0, 2, 3, 4.
        for (int& shown : m_shown)
            if (shown >= at)
                ++shown;
        m_shown.insert(m_shown.begin() + std::min(position, int(m_shown.size())), at);
        return;
    }
    TRow& row = m_rows[size_t(m_shown[size_t(position)])];
    row.values = change.values;
    if (m_lockType != ltBatchOptimistic) {
        row.original = row.values;
        return;
    }
    // Flags only add up over repeated edits, so a field changed and later put back still counts as
    // changed. A row that is already usInserted keeps that status, as the table has no row to
    // update yet.
    for (int i = 0; i < change.changed.size() && i < row.changed.size(); ++i)
        row.changed[i] = row.changed[i] || change.changed[i];
    if (row.status == usUnmodified)
        row.status = usModified;
}

void TKVBBatchQuery::InternalDelete(const QVector<QVariant>& values)
{
    if (m_lockType == ltReadOnly)
        throw EDatabaseError(QStringLiteral("Невозможно изменить набор данных только для чтения"));
    const int position = CurrentRow();
    const int index = m_shown[size_t(position)];
    TRow& row = m_rows[size_t(index)];
    if (m_lockType != ltBatchOptimistic) {
        TKVBADOQuery::InternalDelete(values);
        row.status = usDeleted;
    }
    m_shown.erase(m_shown.begin() + position);
    if (row.status == usInserted || m_lockType != ltBatchOptimistic) {
        // Never written (or written away at once): nothing is left to do for it.
        m_rows.erase(m_rows.begin() + index);
        for (int& shown : m_shown)
            if (shown > index)
                --shown;
        return;
    }
    row.status = usDeleted;
}

void TKVBBatchQuery::WriteRows(const std::vector<int>& rows)
{
    const int position = CurrentRow();
    const quint64 keepKey = CurrentKey();
    // The snapshot has to precede the first write, because written rows take the returned values
    // straight into m_rows. The transaction lives inside the try block, so its destructor has run
    // before Restore is called.
    TBatchState state({this});
    try {
        TBatchTransaction transaction(Connection());
        // Deletions go first so that a changed or new row can take a unique value that a deleted
        // row still holds in the table.
        for (const TUpdateStatus pass : {usDeleted, usModified, usInserted}) {
            for (const int index : rows) {
                TRow& row = m_rows[size_t(index)];
                if (row.status != pass)
                    continue;
                if (pass == usDeleted) {
                    // Calling TSqlDataSet directly skips the override here, which in batch mode
                    // would only record the change in memory again. The original values are passed
                    // because the pending ones are not in the table yet.
                    TSqlDataSet::InternalDelete(row.original);
                    continue;
                }
                TRowChange change;
                change.inserting = pass == usInserted;
                if (!change.inserting)
                    change.oldValues = row.original;
                change.values = row.values;
                change.changed = row.changed;
                TSqlDataSet::InternalPost(change);
                change.values.resize(FieldCount());
                row.values = change.values;
            }
        }
        transaction.Commit();
    } catch (...) {
        state.Restore();
        throw;
    }
    // Written: deleted rows go, the others become unchanged.
    std::vector<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end(), std::greater<int>());
    for (const int index : sorted) {
        TRow& row = m_rows[size_t(index)];
        if (row.status == usDeleted) {
            m_rows.erase(m_rows.begin() + index);
            continue;
        }
        row.status = usUnmodified;
        row.original = row.values;
        row.changed = QVector<bool>(FieldCount(), false);
    }
    // Show the rows again: values that the database gave back, and deleted rows gone.
    Reshow(keepKey, position);
}

void TKVBBatchQuery::UpdateBatch(TAffectRecords affect)
{
    CheckActive();
    CheckBrowseMode();
    std::vector<int> rows;
    if (affect == arCurrent) {
        const int position = CurrentRow();
        if (position < 0 || position >= int(m_shown.size()))
            return;
        if (m_rows[size_t(m_shown[size_t(position)])].status != usUnmodified)
            rows.push_back(m_shown[size_t(position)]);
    } else {
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].status != usUnmodified)
                rows.push_back(int(i));
    }
    if (rows.empty())
        return;
    WriteRows(rows);
}

void TKVBBatchQuery::CancelBatch()
{
    CheckActive();
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    const int position = CurrentRow();
    const quint64 keepKey = CurrentKey();
    // Walking backwards keeps the positions still to visit valid when a new row is erased. If the
    // current row was itself new, its key is gone and Reshow falls back on its old position.
    for (size_t i = m_rows.size(); i-- > 0;) {
        TRow& row = m_rows[i];
        if (row.status == usInserted) {
            m_rows.erase(m_rows.begin() + std::ptrdiff_t(i));
            continue;
        }
        row.values = row.original;
        row.status = usUnmodified;
        row.changed = QVector<bool>(row.values.size(), false);
    }
    Reshow(keepKey, position);
}

struct TBatchState::TSaved
{
    TKVBBatchQuery* query;
    std::vector<TKVBBatchQuery::TRow> rows;
    quint64 currentKey;
};

TBatchState::TBatchState(const std::vector<TKVBBatchQuery*>& queries)
{
    for (TKVBBatchQuery* q : queries) {
        if (!q || !q->Active())
            continue;
        m_saved.push_back(TSaved{q, q->m_rows, q->CurrentKey()});
    }
}

TBatchState::~TBatchState() = default;

void TBatchState::Restore()
{
    for (TSaved& saved : m_saved) {
        TKVBBatchQuery& q = *saved.query;
        if (!q.Active())
            continue;
        // An open edit is dropped first, so that it cannot end up in the rows put back. m_shown is
        // out of date after the assignment until Reshow builds it again.
        q.Cancel();
        q.m_rows = saved.rows;
        q.Reshow(saved.currentKey, -1);
    }
}

struct TBatchTransaction::Private
{
    QSqlDatabase db;
    bool nested = false;
    bool open = false;
};

TBatchTransaction::TBatchTransaction(const QSqlDatabase& connection)
    : d(std::make_unique<Private>())
{
    d->db = connection;
    if (!connection.isValid() || !connection.isOpen())
        throw EDatabaseError(QStringLiteral("Нет соединения с базой данных"));
    QSqlQuery probe(connection);
    // PostgreSQL refuses a savepoint outside a transaction block with 25P01, which tells the cases
    // apart: success means the caller has a transaction open, that code means one must be begun
    // here, and anything else is a real error.
    if (probe.exec(QStringLiteral("savepoint ") + BatchSavepoint)) {
        d->nested = true;
    } else {
        const QSqlError error = probe.lastError();
        if (error.nativeErrorCode() != NoActiveTransaction)
            throw SqlErrorOf(error, QStringLiteral("savepoint ") + BatchSavepoint);
        if (!d->db.transaction())
            throw SqlErrorOf(d->db, QStringLiteral("begin"));
    }
    d->open = true;
}

TBatchTransaction::~TBatchTransaction()
{
    if (!d->open)
        return;
    try {
        if (d->nested) {
            // Rolling back to a savepoint leaves it defined, so it is released as well. Exceptions
            // stop here because the destructor may run while another one is already on its way.
            Run(d->db, QStringLiteral("rollback to savepoint ") + BatchSavepoint);
            Run(d->db, QStringLiteral("release savepoint ") + BatchSavepoint);
        } else {
            d->db.rollback();
        }
    } catch (...) {
    }
}

void TBatchTransaction::Commit()
{
    // From here on the destructor does nothing more. With a savepoint, the rows become permanent
    // only when the caller commits the outer transaction.
    d->open = false;
    if (d->nested)
        Run(d->db, QStringLiteral("release savepoint ") + BatchSavepoint);
    else if (!d->db.commit())
        throw SqlErrorOf(d->db, QStringLiteral("commit"));
}
