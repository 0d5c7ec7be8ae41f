#pragma once

#include "core/Exceptions.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <vector>

class TDataSet;

// Errors of the dataset cache.
ZELT_DECLARE_EXCEPTION(EDataSetCacheException, Exception);

// All rows of a dataset copied as texts and keyed by one or more key fields, so
// that an editing frame can look values up by key and later put the dataset back
// as it was.
class TDataSetCache
{
public:
    TDataSetCache() = default;
    ~TDataSetCache() { Clear(); }
    TDataSetCache(const TDataSetCache&) = delete;
    TDataSetCache& operator=(const TDataSetCache&) = delete;

    // Forgets the rows, the key fields and the field names.
    void Clear();
    // Copies every row of the dataset (a filtered batch query: also the rows its
    // filter hides), keeping the current row. Each key name must be a field, in
    // any order; the first that is not raises "Не найдено ключевое поле "<name>"".
    void FillCache(TDataSet* ADataSet, const QStringList& keyFieldNames);
    void FillCache(TDataSet* ADataSet, const QString& APKFieldName);
    // The text of the field in the first cached row whose key texts equal the key
    // values exactly; empty text when no row does. Raises "Различные размеры
    // массивов имён и значений" when the counts of key values and key fields differ,
    // and "Поле "<name>" не найдено в кэше" for a field that was not cached.
    QString GetValue(const QStringList& keyValues, const QString& fieldName) const;
    QString GetValue(const QString& APKeyID, const QString& AFieldName) const;
    // Puts the cached rows back into the source in cache order: the filter is
    // switched off, every row deleted and each cached row appended with its texts
    // (an empty text becomes NULL); the filter switch is put back, also on failure.
    // Nothing happens without a source or when it cannot be modified.
    void RestoreFromCache();

    int RowCount() const { return int(FFields.size()); }

private:
    QHash<QString, int> FFieldDefs; // upper-case field name -> position
    QStringList m_names;            // field names in position order
    std::vector<QStringList> FFields;
    QVector<int> FPKFNameIndex;
    TDataSet* FSourceDataSet = nullptr;
};
