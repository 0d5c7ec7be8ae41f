/*
 * Shows a dataset as a table to Qt views and writes edited cells back to it. Reads take values
 * straight from the dataset, while a write goes through its edit and post cycle; the dataset's
 * changes return through an observer that resets the whole model. No rows are cached, but field
 * pointers are, so the dataset must outlive the model.
 */
#include "xml/schema/MemDataSetModel.h"

#include "xml/schema/MemDataSet.h"

#include <QDateTime>

TMemDataSetModel::TMemDataSetModel(TMemDataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent), FDataSet(dataSet)
{
    // Columns are fixed here, and skipping nested fields makes column numbers differ from field
    // indexes: Text, Nested, Integer give columns 0 and 1 for fields 0 and 2.
    for (int i = 0; i < dataSet->FieldCount(); ++i)
        if (dataSet->FieldAt(i)->Kind != TMemFieldKind::Nested)
            FColumns.push_back(dataSet->FieldAt(i));
    // Records come and go under the model (nested records follow their master): the view starts over.
    FObserver = dataSet->AddObserver([this] {
        beginResetModel();
        endResetModel();
    });
}

TMemDataSetModel::~TMemDataSetModel()
{
    FDataSet->RemoveObserver(FObserver);
}

int TMemDataSetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // A record being inserted is shown as the last row.
    return FDataSet->RecordCount() + (FDataSet->State() == TMemDataSetState::Insert ? 1 : 0);
}

int TMemDataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FColumns.size());
}

QVariant TMemDataSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    TMemField* field = FColumns.at(index.column());
    // The current record is read through its field: it may be being edited.
    const bool current = index.row() == FDataSet->RecNo();
    const QVariant value = current ? field->Value() : FDataSet->ValueAt(index.row(), field->Index());
    // An editor gets the raw value, so a date-time stays typed; NULL stays an invalid QVariant.
    if (role == Qt::EditRole || !value.isValid())
        return value;
    if (field->Kind == TMemFieldKind::DateTime)
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    return value;
}

QVariant TMemDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // Row headers count from 1, though RecNo counts from 0.
    if (orientation == Qt::Vertical)
        return section + 1;
    return FColumns.at(section)->DisplayLabel;
}

Qt::ItemFlags TMemDataSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!FColumns.at(index.column())->ReadOnly)
        result |= Qt::ItemIsEditable;
    return result;
}

bool TMemDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    TMemField* field = FColumns.at(index.column());
    // Cleared per attempt, so LastError speaks only of the latest edit that got this far.
    FLastError.clear();
    try {
        // The move is skipped only when this row is already being edited or inserted.
        if (FDataSet->State() == TMemDataSetState::Browse || index.row() != FDataSet->RecNo())
            FDataSet->SetRecNo(index.row());
        FDataSet->Edit();
        field->SetValue(value);
        FDataSet->Post();
        return true;
    } catch (const Exception& e) {
        FLastError = e.message();
        // Drops the record's whole pending edit, not just this cell.
        FDataSet->Cancel();
        return false;
    }
}
