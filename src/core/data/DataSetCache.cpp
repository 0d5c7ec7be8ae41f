/*
 * Holds the rows of a dataset as text, so that a value can be looked up by key and the rows can
 * later be written back. FillCache must run first: it notes the source dataset, maps upper-cased
 * field names to positions and copies the rows. GetValue then searches only that copy, while
 * RestoreFromCache replaces the rows of the source dataset with it.
 */
#include "core/data/DataSetCache.h"

#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"

namespace {

// Switches a batch query's filter off for a while and back on at the end.
class TFilterOff
{
public:
    // The cast gives null for any other kind of dataset, and then neither end of the guard does
    // anything.
    explicit TFilterOff(TDataSet* dataSet)
        : m_query(dynamic_cast<TKVBBatchQuery*>(dataSet))
    {
        if (m_query && m_query->Filtered()) {
            m_query->SetFiltered(false);
            m_restore = true;
        }
    }
    ~TFilterOff()
    {
        if (!m_restore)
            return;
        // SetFiltered posts a pending edit and so can throw; an exception leaving a destructor
        // would end the program.
        try {
            m_query->SetFiltered(true);
        } catch (...) {
        }
    }
    TFilterOff(const TFilterOff&) = delete;
    TFilterOff& operator=(const TFilterOff&) = delete;

private:
    TKVBBatchQuery* m_query;
    bool m_restore = false;
};

} // namespace

void TDataSetCache::Clear()
{
    FFields.clear();
    FPKFNameIndex.clear();
    FFieldDefs.clear();
    m_names.clear();
}

void TDataSetCache::FillCache(TDataSet* ADataSet, const QStringList& keyFieldNames)
{
    Clear();
    FSourceDataSet = ADataSet;
    if (!ADataSet)
        return;
    for (int i = 0; i < ADataSet->FieldCount(); ++i) {
        FFieldDefs.insert(ADataSet->Fields(i).FieldName().toUpper(), i);
        m_names << ADataSet->Fields(i).FieldName();
    }
    // Each key is looked up on its own: the keys need not come in the fields' order.
    for (const QString& key : keyFieldNames) {
        const auto it = FFieldDefs.constFind(key.toUpper());
        if (it == FFieldDefs.constEnd()) {
            Clear();
            throw EDataSetCacheException(QStringLiteral("Не найдено ключевое поле \"%1\"").arg(key));
        }
        // Positions follow the order of the keys: for fields A, B and keys B, A this holds 1, 0,
        // so key values "7", "x" match the row "x", "7".
        FPKFNameIndex << it.value();
    }
    if (!ADataSet->Active())
        return;

    TFilterOff filterOff(ADataSet);
    // RecNo counts from 1 and is 0 without rows, hence the checks before moving back.
    const int recNo = ADataSet->RecNo();
    ADataSet->DisableControls();
    try {
        FFields.reserve(size_t(ADataSet->RecordCount()));
        ADataSet->First();
        while (!ADataSet->Eof()) {
            QStringList row;
            // NULL reads as empty text, so the cache cannot tell the two apart.
            for (int i = 0; i < m_names.size(); ++i)
                row << ADataSet->Fields(i).AsString();
            FFields.push_back(row);
            ADataSet->Next();
        }
    } catch (...) {
        if (recNo > 0)
            ADataSet->SetRecNo(recNo);
        ADataSet->EnableControls();
        throw;
    }
    if (recNo > 0)
        ADataSet->SetRecNo(recNo);
    ADataSet->EnableControls();
}

void TDataSetCache::FillCache(TDataSet* ADataSet, const QString& APKFieldName)
{
    FillCache(ADataSet, QStringList{APKFieldName});
}

QString TDataSetCache::GetValue(const QStringList& keyValues, const QString& fieldName) const
{
    if (keyValues.size() != FPKFNameIndex.size())
        throw EDataSetCacheException(QStringLiteral("Различные размеры массивов имён и значений"));
    const auto it = FFieldDefs.constFind(fieldName.toUpper());
    if (it == FFieldDefs.constEnd())
        throw EDataSetCacheException(QStringLiteral("Поле \"%1\" не найдено в кэше").arg(fieldName));
    for (const QStringList& row : FFields) {
        bool match = true;
        // Texts are compared exactly, case included, and the first matching row wins.
        for (int k = 0; k < FPKFNameIndex.size() && match; ++k)
            match = row[FPKFNameIndex[k]] == keyValues[k];
        if (match)
            return row[it.value()];
    }
    return QString();
}

QString TDataSetCache::GetValue(const QString& APKeyID, const QString& AFieldName) const
{
    return GetValue(QStringList{APKeyID}, AFieldName);
}

void TDataSetCache::RestoreFromCache()
{
    TDataSet* ds = FSourceDataSet;
    if (!ds || !ds->CanModify())
        return;
    TFilterOff filterOff(ds);
    // First would post an edit still pending here, so it is dropped beforehand.
    ds->Cancel();
    while (!ds->IsEmpty()) {
        ds->First();
        ds->Delete();
    }
    for (const QStringList& row : FFields) {
        ds->Append();
        // Values go back by position, so the fields must stand in the order they had when the
        // cache was filled.
        for (int i = 0; i < row.size() && i < ds->FieldCount(); ++i) {
            TField& field = ds->Fields(i);
            if (field.ReadOnly())
                continue;
            // Empty text becomes NULL, whichever of the two the row held.
            if (row[i].isEmpty())
                field.Clear();
            else
                field.SetAsString(row[i]);
        }
        ds->Post();
    }
}
