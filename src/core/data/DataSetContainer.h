#pragma once

#include <QString>
#include <QVariant>

class TKVBBatchQuery;

// A master query and its detail query in batch mode, edited together in memory:
// both backed up into one variant and restored from it, the detail filtered to
// the current master row, a master row deleted with its details, and both written
// with the detail's deletions first.
class TDataSetContainer
{
public:
    // Stores the queries (not owned), the detail's field that refers to the master
    // and the master's field it refers to. The lock type argument is not used.
    void Initialize(TKVBBatchQuery* Master, TKVBBatchQuery* Detail, const QString& AKeyField,
                    const QString& AMasterField, int ALockType = 0);

    TKVBBatchQuery* qMaster() const { return m_master; }
    TKVBBatchQuery* qDetail() const { return m_detail; }
    const QString& KeyField() const { return FKeyField; }
    void SetKeyField(const QString& name) { FKeyField = name; }
    const QString& MasterField() const { return FMasterField; }
    void SetMasterField(const QString& name) { FMasterField = name; }

    // The master's current row (values and upper-case names) and all detail rows,
    // read with the detail's filter off and its filter put back.
    QVariant Backup();
    // Writes the master's values where they differ and replaces the detail rows.
    void Restore(const QVariant& AValue);

    // The detail's filter switch. Switching on, with a current master row and the
    // detail open, filters the detail to "<KeyField> = <master value>"; switching
    // off switches its filter off. Without a current master row nothing happens.
    bool DetailFiltred() const;
    void SetDetailFiltred(bool on);

    // Deletes the current master row with its detail rows; the detail's filter is
    // put back, also on failure. Without a current master row nothing is deleted.
    void DeleteRow();
    // Writes the detail's deleted rows (all of them, whatever its filter text
    // shows), then the master's changes, then the
    // detail's other changes, in one transaction (a savepoint when one is open): a
    // failure leaves the database and both queries' pending changes as they were.
    // The detail's filter text and switch are put back; its filter group stays at
    // pending records.
    void UpdateBatch();

private:
    QString FKeyField;
    QString FMasterField;
    TKVBBatchQuery* m_master = nullptr;
    TKVBBatchQuery* m_detail = nullptr;
};
