#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <vector>

class TMemDataSet;
class TMemField;

// The records of an in-memory dataset as a table for Qt views: one row per
// record the filter lets through, one column per field that holds a value
// (nested fields are left out), headed by the field's display label.
// Editing a cell moves the dataset to its record, edits and posts it; a
// refused value (a validate handler, a unique index) leaves the record as it
// was and is kept as LastError.
class TMemDataSetModel : public QAbstractTableModel
{
public:
    explicit TMemDataSetModel(TMemDataSet* dataSet, QObject* parent = nullptr);
    ~TMemDataSetModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    TMemField* FieldOfColumn(int column) const { return FColumns.at(column); }
    QString LastError() const { return FLastError; }

private:
    TMemDataSet* FDataSet;
    std::vector<TMemField*> FColumns;
    int FObserver = 0;
    QString FLastError;
};
