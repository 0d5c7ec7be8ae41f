#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TDataSet;
class TKVBADOQuery;
class TKVBBatchQuery;
class TKVBClientDataSet;

// The small name-to-number list by which document pages hand key values
// ("doc_id", "order_markup_id") to their list frames: entries "name=number".
class TIndexList : public QStringList
{
public:
    virtual ~TIndexList() = default;
    // The number stored under the name; a missing name or a value that is not a
    // number raises EConvertError "'<value>' не является целым числом".
    virtual int GetIndex(const QString& name) const;
    // Stores the number under the name, replacing an entry that is there.
    void SetIndex(const QString& name, int number);
};

// Routines for queries in batch mode. Inactive queries are passed over everywhere.

// Writes the pending changes of related queries given masters before details, in
// one transaction (a savepoint when one is open): first the deleted rows, from the
// last query to the first, then all other changes from the first to the last, so
// that details lose their rows before their masters and masters get their new rows
// before their details. Pending edits are posted first. Each query's filter text,
// filter switch and filter group are put back afterwards, also on failure; a
// failure leaves the database and every query's pending changes as they were.
void ApplyUpdatesInOrder(const QList<TKVBBatchQuery*>& queries);
// True when an active query holds a row with a pending change.
bool HasPendingUpdates(const QList<TKVBBatchQuery*>& queries);
// Cancels an edit or insert in progress, then deletes rows until the dataset is empty.
void DeleteAllRecords(TDataSet& dataSet);
// The rows as a list of row-value lists (ClientRecordToVarArray of each row), or an
// invalid variant for an empty dataset; the dataset is left on its first row.
void DataSetToVarArray(TDataSet& dataSet, QVariant& rows);
// Replaces the dataset's rows by saved rows: DeleteAllRecords, then per saved row an
// appended row with the saved values of every field not named in skip; the field
// idFieldName (when given) takes the next id of the counter counterId; then each
// name/value pair of values (name, value, name, value ...) is written; posted.
void RestoreDataSetRows(TDataSet& dataSet, const QVariant& rows, const QString& idFieldName,
                        const QStringList& skip, const QVariantList& values, const QString& counterId);
// Posts each active dataset that is being edited or inserted, from the last to the first.
void PostPendingEdits(const QList<TDataSet*>& dataSets);
void ApplyClientUpdatesAll(const QList<TKVBClientDataSet*>& dataSets);
// Whether a dataset cannot be changed: a table, a plain query and a client dataset
// by their read-only switch, a batch query by its lock type; other SQL datasets are
// changeable; no dataset and every other kind of dataset count as read-only.
bool IsDataSetReadOnly(const TDataSet* dataSet);
// False for a closed query and for a read-only one; for a batch query whether it
// holds a pending change. A query that writes each row at once raises
// Exception "Свойство LockType набора данных не поддерживается". The query's view
// is left as it was.
bool IsADOQueryModified(const TKVBADOQuery& query);
// Writes the pending changes of the source into a database table on the source's
// connection. keyFieldNames: the key fields separated by ";"; fieldPairs: "source=
// target" pairs separated by ";", completed by every source field that the table
// also has; excludedFields (";"-separated) are left out. Each pending row of the
// source is found in the table by the values its key fields had when read: a
// deleted row is deleted there, a changed row updated with the mapped fields, a new
// row appended; rows not found are passed over. The source is left showing its
// pending rows. Written in one transaction (a savepoint when one is open).
void CopyBankPropFields(TKVBBatchQuery& source, const QString& tableName, const QString& keyFieldNames,
                        const QString& fieldPairs, const QString& excludedFields);
