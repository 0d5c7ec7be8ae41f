/*
 * Keeps numbers in a list of "name=number" texts and handles datasets in bulk: posting edits,
 * writing batches, saving and restoring rows, and carrying a batch's changes over to another
 * table. Query lists are expected with masters before their details, so edits are posted and
 * deletions written from the back, and the remaining changes from the front. DataSetToVarArray
 * produces the row list that RestoreDataSetRows reads, with an invalid variant standing for no
 * rows.
 */
#include "core/data/IndexList.h"

#include "core/data/ControlsDisabled.h"
#include "core/data/KVBADOTable.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/RecordUtils.h"
#include "core/locks/CounterList.h"

#include <QHash>

#include <vector>

namespace {

// A query's view as the batch routines found it.
struct TView
{
    TKVBBatchQuery* query;
    QString filter;
    bool filtered;
    TFilterGroup group;
};

QList<TKVBBatchQuery*> ActiveOnly(const QList<TKVBBatchQuery*>& queries)
{
    QList<TKVBBatchQuery*> active;
    for (TKVBBatchQuery* q : queries)
        if (q && q->Active())
            active << q;
    return active;
}

// Writes each deleted row of the query's pending view on its own.
void WriteDeletedRows(TKVBBatchQuery& q)
{
    // Writing a deletion removes the row from the view and the next one moves up, so calling Next
    // after a write would skip a row.
    q.First();
    while (!q.Eof()) {
        if (q.UpdateStatus() == usDeleted)
            q.UpdateBatch(arCurrent);
        else
            q.Next();
    }
}

} // namespace

int TIndexList::GetIndex(const QString& name) const
{
    // The equals sign belongs to the prefix, so that "Doc" does not match "DocType=3". The first
    // matching entry wins.
    const QString prefix = name + QLatin1Char('=');
    QString value;
    for (const QString& entry : *this) {
        if (entry.startsWith(prefix, Qt::CaseInsensitive)) {
            value = entry.mid(prefix.size());
            break;
        }
    }
    // A missing name leaves the text empty, which is no number either, so both cases raise the
    // same error.
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' не является целым числом").arg(value));
    return number;
}

void TIndexList::SetIndex(const QString& name, int number)
{
    const QString prefix = name + QLatin1Char('=');
    const QString entry = prefix + QString::number(number);
    // The entry is replaced where it stands and takes the new spelling: setting "DOC" to 7 turns
    // "Doc=3" into "DOC=7".
    for (QString& existing : *this) {
        if (existing.startsWith(prefix, Qt::CaseInsensitive)) {
            existing = entry;
            return;
        }
    }
    append(entry);
}

void ApplyUpdatesInOrder(const QList<TKVBBatchQuery*>& queries)
{
    const QList<TKVBBatchQuery*> active = ActiveOnly(queries);
    if (active.isEmpty())
        return;
    // Open edits are posted before the state is saved, so that they count as pending changes and
    // survive a failed write.
    PostPendingEdits(QList<TDataSet*>(active.begin(), active.end()));
    std::vector<TView> views;
    for (TKVBBatchQuery* q : active) {
        q->DisableControls();
        views.push_back(TView{q, q->Filter(), q->Filtered(), q->FilterGroup()});
    }
    const auto putBack = [&] {
        for (auto it = views.rbegin(); it != views.rend(); ++it) {
            TKVBBatchQuery& q = *it->query;
            // Each query has its own try block, so a failure in one neither stops the others from
            // being put back nor leaves its controls disabled.
            try {
                q.SetFilterGroup(fgNone);
                q.SetFilter(it->filter);
                q.SetFiltered(it->filtered);
                q.SetFilterGroup(it->group);
            } catch (...) {
            }
            q.EnableControls();
        }
    };
    try {
        TBatchState state(std::vector<TKVBBatchQuery*>(active.begin(), active.end()));
        try {
            // One transaction on the first query's connection has to cover the whole list, so the
            // queries must share that connection. It ends with the inner try block, before the
            // handler restores the pending changes.
            TBatchTransaction transaction(active.front()->Connection());
            // For orders followed by lines, the lines' deletions are written first and then the
            // orders' deletions. The loop after it writes orders before lines, so new lines find
            // their order.
            for (auto it = active.rbegin(); it != active.rend(); ++it) {
                TKVBBatchQuery& q = **it;
                // The query's own filter text could hide a deleted row, which would then be missed
                // here.
                q.SetFilter(QString());
                q.SetFilterGroup(fgPendingRecords);
                q.SetFiltered(true);
                WriteDeletedRows(q);
            }
            for (TKVBBatchQuery* q : active)
                q->UpdateBatch(arAll);
            transaction.Commit();
        } catch (...) {
            state.Restore();
            throw;
        }
    } catch (...) {
        putBack();
        throw;
    }
    putBack();
}

bool HasPendingUpdates(const QList<TKVBBatchQuery*>& queries)
{
    for (auto it = queries.rbegin(); it != queries.rend(); ++it)
        if (*it && (*it)->Active() && (*it)->HasPendingChanges())
            return true;
    return false;
}

void DeleteAllRecords(TDataSet& dataSet)
{
    // An unfinished insert or edit is dropped first, so that it is not posted on the way to the
    // deletions.
    dataSet.Cancel();
    while (!IsDataSetEmpty(dataSet))
        dataSet.Delete();
}

void DataSetToVarArray(TDataSet& dataSet, QVariant& rows)
{
    rows = QVariant();
    if (IsDataSetEmpty(dataSet))
        return;
    QVariantList list;
    list.reserve(dataSet.RecordCount());
    dataSet.First();
    while (!dataSet.Eof()) {
        list << ClientRecordToVarArray(dataSet);
        dataSet.Next();
    }
    // The dataset is left on its first row; the row that was current before is not returned to.
    dataSet.First();
    rows = list;
}

void RestoreDataSetRows(TDataSet& dataSet, const QVariant& rows, const QString& idFieldName,
                        const QStringList& skip, const QVariantList& values, const QString& counterId)
{
    // The old rows go even when there is nothing to put back, so restoring an empty backup empties
    // the dataset.
    DeleteAllRecords(dataSet);
    if (!rows.isValid())
        return;
    for (const QVariant& row : rows.toList()) {
        dataSet.Append();
        // Later steps win: the saved values come first, then a fresh number for the id field, then
        // the caller's fixed values.
        VarArrayToRecordExcept(dataSet, row, skip);
        if (!idFieldName.isEmpty())
            dataSet.FieldByName(idFieldName).SetValue(GetCounterList()->GetNextID(counterId));
        // Names and values alternate: {"A", 1, "B", 2} sets A to 1 and B to 2. A last name without
        // a value is ignored.
        for (int i = 0; i + 1 < values.size(); i += 2)
            dataSet.FieldByName(values[i].toString()).SetValue(values[i + 1]);
        dataSet.Post();
    }
}

void PostPendingEdits(const QList<TDataSet*>& dataSets)
{
    for (auto it = dataSets.rbegin(); it != dataSets.rend(); ++it) {
        TDataSet* d = *it;
        if (d && d->Active() && (d->State() == dsEdit || d->State() == dsInsert))
            d->Post();
    }
}

void ApplyClientUpdatesAll(const QList<TKVBClientDataSet*>& dataSets)
{
    // Does no more than post the open edits, the last dataset first.
    PostPendingEdits(QList<TDataSet*>(dataSets.begin(), dataSets.end()));
}

bool IsDataSetReadOnly(const TDataSet* dataSet)
{
    if (!dataSet)
        return true;
    if (auto* table = dynamic_cast<const TKVBADOTable*>(dataSet))
        return table->ReadOnly();
    // Tested before the plain query, because for a batch query the lock type decides and not the
    // ReadOnly switch.
    if (auto* batch = dynamic_cast<const TKVBBatchQuery*>(dataSet))
        return batch->LockType() == ltReadOnly;
    if (auto* query = dynamic_cast<const TKVBADOQuery*>(dataSet))
        return query->ReadOnly();
    if (dynamic_cast<const TSqlDataSet*>(dataSet))
        return false;
    if (auto* client = dynamic_cast<const TKVBADOClientDataSet*>(dataSet))
        return client->ReadOnly();
    // A dataset of another kind is treated as read-only, just like a null pointer.
    return true;
}

bool IsADOQueryModified(const TKVBADOQuery& query)
{
    if (!query.Active())
        return false;
    const auto* batch = dynamic_cast<const TKVBBatchQuery*>(&query);
    const bool readOnly = batch ? batch->LockType() == ltReadOnly : query.ReadOnly();
    if (readOnly)
        return false;
    // Closed and read-only queries have already answered false, so the error concerns only an
    // open, writable query that is not in batch mode.
    if (!batch || batch->LockType() != ltBatchOptimistic)
        throw Exception(QStringLiteral("Свойство LockType набора данных не поддерживается"));
    return batch->HasPendingChanges();
}

void CopyBankPropFields(TKVBBatchQuery& source, const QString& tableName, const QString& keyFieldNames,
                        const QString& fieldPairs, const QString& excludedFields)
{
    TKVBADOTable table(source.Connection());
    table.SetTableName(tableName);
    const TControlsDisabled<TDataSet> controls(source);
    table.Open();

    const QStringList keys = keyFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // source field -> table field, in the order found
    QList<QPair<QString, QString>> map;
    const auto mapped = [&](const QString& name) {
        for (const auto& p : map)
            if (p.first.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    for (const QString& pair : fieldPairs.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = int(pair.indexOf(QLatin1Char('=')));
        // An entry without an equals sign, or with nothing before it, is ignored.
        if (eq > 0)
            map << qMakePair(pair.left(eq).trimmed(), pair.mid(eq + 1).trimmed());
    }
    // Named pairs take precedence over equal names: with "A=B" and the shared fields A and C, the
    // map becomes A to B and C to C.
    for (const QString& name : source.FieldNames())
        if (!mapped(name) && table.FindField(name))
            map << qMakePair(name, name);
    // Exclusion comes last and goes by the source name, so it also removes a pair the caller gave.
    for (const QString& excluded : excludedFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        map.erase(std::remove_if(map.begin(), map.end(),
                                 [&](const auto& p) { return p.first.compare(excluded.trimmed(), Qt::CaseInsensitive) == 0; }),
                  map.end());

    const auto copyFields = [&] {
        for (const auto& p : map)
            table.FieldByName(p.second).SetValue(source.FieldByName(p.first).Value());
    };
    const auto findRow = [&] {
        QVariantList keyValues;
        // The original key values are used, since a row whose key was edited is still stored under
        // the old one. The key names are used unchanged for the table, so both sides must have
        // them.
        for (const QString& key : keys)
            keyValues << source.OriginalValue(key);
        return table.Locate(keys.join(QLatin1Char(';')),
                            keyValues.size() == 1 ? keyValues.front() : QVariant(keyValues));
    };

    source.SetFilterGroup(fgPendingRecords);
    source.SetFiltered(true);
    TBatchTransaction transaction(source.Connection());
    source.First();
    while (!source.Eof()) {
        switch (source.UpdateStatus()) {
        case usDeleted:
            // A row no longer in the table is passed over, here and for modified rows; it is not
            // inserted instead.
            if (findRow())
                table.Delete();
            break;
        case usModified:
            if (findRow()) {
                table.Edit();
                copyFields();
                table.Post();
            }
            break;
        case usInserted:
            table.Append();
            copyFields();
            table.Post();
            break;
        default:
            break;
        }
        source.Next();
    }
    // Only the table has been written. The source's batch is not applied here, so its changes are
    // still for the caller to deal with.
    transaction.Commit();
}
