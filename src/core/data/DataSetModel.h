#pragma once

#include "core/data/DataSet.h"

#include <QAbstractTableModel>

#include <vector>

// A table model over a dataset, for grids: one row per dataset row and one column
// per visible field, read straight from the dataset (nothing copied). It follows
// the dataset as it opens, closes, inserts, deletes and edits. Editing a cell moves
// the dataset to that row, puts it into edit state and sets the field from the
// text typed (through the field's text handler); submit() posts and revert()
// cancels. A failure is not thrown at the view: it is announced by errorOccurred
// (nothing for a silent abort) and the edit is refused.
class TDataSetModel : public QAbstractTableModel, private IDataSetObserver
{
    Q_OBJECT

public:
    explicit TDataSetModel(TDataSet* dataSet = nullptr, QObject* parent = nullptr);
    ~TDataSetModel() override;

    TDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet* dataSet);
    // The field shown in a column; nullptr outside the columns.
    TField* FieldOfColumn(int column) const;
    // The column that shows a field, -1 when it is not shown.
    int ColumnOfField(const QString& fieldName) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool submit() override;
    void revert() override;

signals:
    // The dataset's current row moved (-1: no row).
    void currentRowChanged(int row);
    // An operation asked through the model failed with this text.
    void errorOccurred(const QString& message);

private:
    void DataSetAboutToReset(TDataSet&) override;
    void DataSetReset(TDataSet&) override;
    void RowAboutToBeInserted(TDataSet&, int row) override;
    void RowInserted(TDataSet&, int row) override;
    void RowAboutToBeRemoved(TDataSet&, int row) override;
    void RowRemoved(TDataSet&, int row) override;
    void RowChanged(TDataSet&, int row) override;
    void CurrentRowChanged(TDataSet&, int row) override;
    void DataSetDestroyed(TDataSet&) override;

    void TakeColumns();
    template <class F>
    bool Guarded(F&& f);

    TDataSet* m_dataSet = nullptr;
    std::vector<int> m_columns; // field index per column
    bool m_resetting = false;
};
