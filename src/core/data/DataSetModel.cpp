/*
 * Connects a dataset to Qt views, with m_columns translating column numbers into field indexes.
 * Reads go straight to the dataset by row and field index, while edits, posts and cancels run
 * through Guarded, which turns exceptions into a false result. In the other direction, the
 * dataset's observer calls become the model's begin and end calls, which Qt requires in matched
 * pairs. The column list is rebuilt inside each reset, so views see new rows and columns together.
 */
#include "core/data/DataSetModel.h"

TDataSetModel::TDataSetModel(TDataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent)
{
    SetDataSet(dataSet);
}

TDataSetModel::~TDataSetModel()
{
    if (m_dataSet)
        m_dataSet->RemoveObserver(this);
}

void TDataSetModel::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == m_dataSet)
        return;
    // Pointer and column list both change between begin and end, so no view reads the new dataset
    // through the old columns.
    beginResetModel();
    if (m_dataSet)
        m_dataSet->RemoveObserver(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->AddObserver(this);
    TakeColumns();
    endResetModel();
}

void TDataSetModel::TakeColumns()
{
    m_columns.clear();
    if (!m_dataSet || !m_dataSet->Active())
        return;
    // With fields 0, 1 and 2 and field 1 hidden, the list is {0, 2}, so column 1 shows field 2.
    // Visibility is read only here, and a later change shows after the next reset.
    for (int i = 0; i < m_dataSet->FieldCount(); ++i)
        if (m_dataSet->Fields(i).Visible())
            m_columns.push_back(i);
}

TField* TDataSetModel::FieldOfColumn(int column) const
{
    // The stored field index is checked too, since the dataset may have fewer fields now than when
    // the columns were taken.
    if (!m_dataSet || column < 0 || column >= int(m_columns.size()) || m_columns[size_t(column)] >= m_dataSet->FieldCount())
        return nullptr;
    return &m_dataSet->Fields(m_columns[size_t(column)]);
}

int TDataSetModel::ColumnOfField(const QString& fieldName) const
{
    for (size_t c = 0; c < m_columns.size(); ++c)
        if (FieldOfColumn(int(c))->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(c);
    return -1;
}

int TDataSetModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    if (parent.isValid() || !m_dataSet || !m_dataSet->Active())
        return 0;
    return m_dataSet->RecordCount();
}

int TDataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const
{
    const TField* field = index.isValid() ? FieldOfColumn(index.column()) : nullptr;
    // A view can still hold an index to a row that is gone.
    if (!field || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_dataSet->DisplayTextAt(index.row(), field->Index());
    case Qt::EditRole:
        return m_dataSet->ValueAt(index.row(), field->Index());
    case Qt::TextAlignmentRole:
        if (IsNumericFieldType(field->DataType()))
            return QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    default:
        return {};
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Row numbers are shown from 1, so row 0 is headed 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    const TField* field = FieldOfColumn(section);
    return field ? QVariant(field->DisplayLabel()) : QVariant();
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const
{
    const TField* field = index.isValid() ? FieldOfColumn(index.column()) : nullptr;
    if (!field)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (m_dataSet->CanModify() && !field->ReadOnly())
        f |= Qt::ItemIsEditable;
    return f;
}

template <class F>
bool TDataSetModel::Guarded(F&& f)
{
    try {
        f();
        return true;
    } catch (const EAbort&) {
        // Handlers are tried in order, so the silent abort stands before the general ones that
        // emit a message.
        return false;
    } catch (const Exception& e) {
        emit errorOccurred(e.message());
    } catch (const std::exception& e) {
        emit errorOccurred(QString::fromUtf8(e.what()));
    }
    return false;
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TField* field = index.isValid() ? FieldOfColumn(index.column()) : nullptr;
    if (!field || role != Qt::EditRole || index.row() >= rowCount())
        return false;
    // The index is kept rather than the pointer, and the field is looked up afresh after SetRecNo
    // and Edit have run.
    const int fieldIndex = field->Index();
    const int row = index.row();
    return Guarded([&] {
        // Record numbers start at 1, so row 4 is reached with SetRecNo(5). The move is left out
        // when the row is already current.
        if (m_dataSet->CurrentRow() != row)
            m_dataSet->SetRecNo(row + 1);
        // A dataset already in edit or insert state goes on with that pending row, so several
        // cells can be changed before one submit.
        if (m_dataSet->State() == dsBrowse)
            m_dataSet->Edit();
        TField& f = m_dataSet->Fields(fieldIndex);
        if (value.metaType().id() == QMetaType::QString)
            f.SetText(value.toString());
        else
            f.SetValue(value);
    });
}

bool TDataSetModel::submit()
{
    // With nothing open there is nothing to post, which counts as success.
    if (!m_dataSet || !m_dataSet->Active())
        return true;
    return Guarded([&] { m_dataSet->Post(); });
}

void TDataSetModel::revert()
{
    // The slot returns nothing, so a failed cancel is known only through errorOccurred.
    if (m_dataSet && m_dataSet->Active())
        Guarded([&] { m_dataSet->Cancel(); });
}

void TDataSetModel::DataSetAboutToReset(TDataSet&)
{
    // A second announcement before the reset completes must not open another bracket, because
    // DataSetReset closes just one.
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void TDataSetModel::DataSetReset(TDataSet&)
{
    // A reset can also arrive unannounced; the bracket is then opened here so that endResetModel
    // has its partner.
    if (!m_resetting)
        beginResetModel();
    TakeColumns();
    m_resetting = false;
    endResetModel();
}

void TDataSetModel::RowAboutToBeInserted(TDataSet&, int row)
{
    beginInsertRows(QModelIndex(), row, row);
}

void TDataSetModel::RowInserted(TDataSet&, int)
{
    endInsertRows();
}

void TDataSetModel::RowAboutToBeRemoved(TDataSet&, int row)
{
    beginRemoveRows(QModelIndex(), row, row);
}

void TDataSetModel::RowRemoved(TDataSet&, int)
{
    endRemoveRows();
}

void TDataSetModel::RowChanged(TDataSet&, int row)
{
    // The signal needs two valid corner indexes, so a row of -1 or a model without columns emits
    // nothing. With three columns the range runs from column 0 to 2.
    if (row >= 0 && row < rowCount() && !m_columns.empty())
        emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

void TDataSetModel::CurrentRowChanged(TDataSet&, int row)
{
    emit currentRowChanged(row);
}

void TDataSetModel::DataSetDestroyed(TDataSet&)
{
    // The dataset is going away, so the pointer is dropped without RemoveObserver, and the model
    // stays usable as an empty one.
    beginResetModel();
    m_dataSet = nullptr;
    m_columns.clear();
    endResetModel();
}
