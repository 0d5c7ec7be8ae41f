/*
 * Presents the source model's rows as a flat list of lines that can be sorted and grouped, adding
 * head and footer lines the source knows nothing of. A setter or a source signal leads to
 * BuildLines, which fills m_lines and its inverse m_lineOfRow through the functions of GridRules;
 * index mapping, data and flags then read those tables through RowOfLine, LineOfRow, GroupHead and
 * GroupFooter. While Identity() holds, both tables stay empty and line numbers equal source row
 * numbers, so code that reads them must test Identity() first. BuildLines sends no signals and has
 * to run between beginResetModel and endResetModel.
 */
#include "editing/controls/GridRowsModel.h"

#include "core/data/DataSet.h"
#include "core/data/DataSetModel.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

TGridRowsModel::TGridRowsModel(QObject* parent) : QAbstractProxyModel(parent) {}

TDataSetModel* TGridRowsModel::DataSetModel() const
{
    // Null when there is no source or it is another kind of model; BuildLines then goes without
    // decimal fields and footers.
    return qobject_cast<TDataSetModel*>(sourceModel());
}

void TGridRowsModel::setSourceModel(QAbstractItemModel* source)
{
    beginResetModel();
    // The connections to the former source are cut by their stored handles, so its later signals
    // can't start a reset or a row insertion here.
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        m_connections = {
            connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); }),
            connect(source, &QAbstractItemModel::modelReset, this, [this] {
                BuildLines();
                endResetModel();
                emit LinesRebuilt();
            }),
            connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                    [this](const QModelIndex&, int first, int last) {
                        // Source row numbers are also line numbers in this case, so the range
                        // passes on unchanged. When sorted or grouped, the new rows may land on
                        // scattered lines and may add heads, which one inserted range can't
                        // describe, hence the reset.
                        if (Identity())
                            beginInsertRows(QModelIndex(), first, last);
                        else
                            BeginChange();
                    }),
            connect(source, &QAbstractItemModel::rowsInserted, this, [this] {
                // m_resetting recalls which begin call was made, so that the matching end call
                // follows; asking Identity() again could give another answer if the ordering
                // changed in between.
                if (m_resetting)
                    EndChange();
                else
                    endInsertRows();
            }),
            connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                    [this](const QModelIndex&, int first, int last) {
                        if (Identity())
                            beginRemoveRows(QModelIndex(), first, last);
                        else
                            BeginChange();
                    }),
            connect(source, &QAbstractItemModel::rowsRemoved, this, [this] {
                if (m_resetting)
                    EndChange();
                else
                    endRemoveRows();
            }),
            connect(source, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                        // An edited row keeps its line until the rows are ordered anew.
                        for (int row = from.row(); row <= to.row(); ++row) {
                            // Neighbouring source rows may stand on distant lines, so the signal
                            // goes out row by row instead of as one range. Rows hidden in a
                            // collapsed group have line -1 and are passed over.
                            const int line = LineOfRow(row);
                            if (line >= 0)
                                emit dataChanged(index(line, from.column()), index(line, to.column()), roles);
                        }
                    }),
            connect(source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged),
        };
    }
    BuildLines();
    endResetModel();
}

void TGridRowsModel::BeginChange()
{
    // Runs while the source still has its old rows: the reset is opened here, and the lines are
    // left as they are until EndChange can read the new rows.
    beginResetModel();
    m_resetting = true;
}

void TGridRowsModel::EndChange()
{
    m_resetting = false;
    // The source has finished its change by now, so its row count and values are the new ones.
    BuildLines();
    endResetModel();
    emit LinesRebuilt();
}

void TGridRowsModel::Rebuild()
{
    // A reset makes views drop their indexes and selection, so the setters return early when
    // nothing changes. LinesRebuilt follows endResetModel, which lets a listener look up lines in
    // the finished tables.
    beginResetModel();
    BuildLines();
    endResetModel();
    emit LinesRebuilt();
}

void TGridRowsModel::SetSort(const TGridSortKey& sort)
{
    // The same first sort column still needs a rebuild when further sort columns are set, because
    // this call ends them.
    if (sort == m_sort && m_moreSorts.empty())
        return;
    m_sort = sort;
    m_moreSorts.clear();
    Rebuild();
}

void TGridRowsModel::SetGroups(const std::vector<TGridSortKey>& groups)
{
    if (groups == m_groups)
        return;
    m_groups = groups;
    // Collapsed paths hold values without their columns, so a path kept from the old grouping
    // could fold an unrelated group of the new one.
    m_collapsed.clear();
    Rebuild();
}

void TGridRowsModel::SetOrdering(const TGridOrdering& ordering)
{
    if (ordering == Ordering())
        return;
    // Must be compared before m_groups is overwritten. A change of the sort columns alone keeps
    // the collapsed groups folded; a changed group order, even of the same columns, unfolds them.
    if (ordering.groups != m_groups)
        m_collapsed.clear();
    m_sort = ordering.sort;
    m_groups = ordering.groups;
    m_moreSorts = ordering.moreSorts;
    Rebuild();
}

void TGridRowsModel::SetSummaryField(const QString& fieldName)
{
    if (fieldName.compare(m_summaryField, Qt::CaseInsensitive) == 0)
        return;
    m_summaryField = fieldName;
    // Without groups there are no footers to redo; the column is looked up at the next build.
    if (IsGrouped())
        Rebuild();
}

bool TGridRowsModel::IsCollapsed(int line) const
{
    const TGridLine* head = GroupHead(line);
    return head && m_collapsed.contains(head->path);
}

void TGridRowsModel::SetCollapsed(int line, bool collapsed)
{
    const TGridLine* head = GroupHead(line);
    // Data lines and footers have no head and are ignored, and so is a head already in the wanted
    // state, which saves a reset.
    if (!head || m_collapsed.contains(head->path) == collapsed)
        return;
    if (collapsed)
        m_collapsed.insert(head->path);
    else
        m_collapsed.remove(head->path);
    // Clears m_lines, so head dangles from here on. The head keeps its line number, but the lines
    // after it move.
    Rebuild();
}

void TGridRowsModel::BuildLines()
{
    m_lines.clear();
    m_lineOfRow.clear();
    m_summaryColumn = -1;
    const QAbstractItemModel* source = sourceModel();
    // The tables stay empty here; LineOfRow, RowOfLine and rowCount go by the source instead.
    if (!source || Identity())
        return;
    const int rows = source->rowCount();
    // Columns the source no longer has (its dataset opened with other fields) order nothing.
    const int columns = source->columnCount();
    const auto missing = [columns](const TGridSortKey& k) { return k.column < 0 || k.column >= columns; };
    // Filtered in a copy, so m_groups keeps a missing column and groups by it again once the
    // source has it. If no column is left, the rows come out as plain lines in the query's order.
    std::vector<TGridSortKey> groups = m_groups;
    std::erase_if(groups, missing);
    // The group columns first (in their own order), then each sort column.
    std::vector<TGridSortKey> keys = groups;
    // A sort column that is already a key is skipped: the second comparison could only be reached
    // when the first found the values equal. Grouping by 2 with sorts on 2 and 5 gives the keys 2,
    // 5.
    for (const TGridSortKey& sort : SortKeys(Ordering())) {
        const bool known = std::any_of(keys.begin(), keys.end(), [&](const TGridSortKey& k) { return k.column == sort.column; });
        if (!known && !missing(sort))
            keys.push_back(sort);
    }
    const auto value = [source](int row, int column) { return source->index(row, column).data(Qt::EditRole); };
    const TDataSetModel* model = DataSetModel();
    // The callback is asked first, so it can add columns whose field is not ftBCD but can't take
    // an ftBCD column out.
    const auto decimal = [this, model](int column) {
        if (DecimalTextColumn && DecimalTextColumn(column))
            return true;
        const TField* field = model ? model->FieldOfColumn(column) : nullptr;
        return field && field->DataType() == ftBCD;
    };
    std::vector<int> groupColumns;
    for (const TGridSortKey& g : groups)
        groupColumns.push_back(g.column);
    // The sum is of the texts as the column shows them, so that it reads as its cells do.
    std::function<QVariant(std::span<const int>)> footer;
    if (model && !m_summaryField.isEmpty())
        m_summaryColumn = model->ColumnOfField(m_summaryField);
    // With no summary column, footer stays an empty function, and GroupedLines then adds no footer
    // lines.
    if (m_summaryColumn >= 0)
        footer = [this, source](std::span<const int> groupRows) {
            QStringList texts;
            for (int row : groupRows)
                texts << source->index(row, m_summaryColumn).data().toString();
            return QVariant(SumOfDecimalTexts(texts));
        };
    // The rows must be ordered by the group columns before grouping, since GroupedLines opens a
    // group wherever the value changes and would otherwise give one value several heads.
    m_lines = GroupedLines(OrderedRows(rows, keys, value, decimal), groupColumns, value, m_collapsed, footer);
    // Inverts m_lines. Rows 0, 1, 2 with the values A, B, A, grouped ascending without footers,
    // give head A, row 0, row 2, head B, row 1, so m_lineOfRow is 1, 4, 2. A row in a collapsed
    // group has no line and keeps -1.
    m_lineOfRow.assign(std::size_t(rows), -1);
    for (std::size_t line = 0; line < m_lines.size(); ++line)
        if (m_lines[line].row >= 0 && m_lines[line].row < rows)
            m_lineOfRow[std::size_t(m_lines[line].row)] = int(line);
}

int TGridRowsModel::LineOfRow(int row) const
{
    if (row < 0 || !sourceModel())
        return -1;
    if (Identity())
        return row < sourceModel()->rowCount() ? row : -1;
    return row < int(m_lineOfRow.size()) ? m_lineOfRow[std::size_t(row)] : -1;
}

int TGridRowsModel::RowOfLine(int line) const
{
    if (line < 0 || !sourceModel())
        return -1;
    if (Identity())
        return line < sourceModel()->rowCount() ? line : -1;
    // Heads and footers carry row -1 themselves, so they need no test of their own.
    return line < int(m_lines.size()) ? m_lines[std::size_t(line)].row : -1;
}

const TGridLine* TGridRowsModel::GroupHead(int line) const
{
    // Heads and footers both have a negative row; the footer flag tells them apart. The pointer
    // leads into m_lines and holds until the next build.
    if (Identity() || line < 0 || line >= int(m_lines.size()) || m_lines[std::size_t(line)].row >= 0
        || m_lines[std::size_t(line)].footer)
        return nullptr;
    return &m_lines[std::size_t(line)];
}

const TGridLine* TGridRowsModel::GroupFooter(int line) const
{
    if (Identity() || line < 0 || line >= int(m_lines.size()) || !m_lines[std::size_t(line)].footer)
        return nullptr;
    return &m_lines[std::size_t(line)];
}

QModelIndex TGridRowsModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    // Carries no internal pointer: the line number alone identifies the line, and mapToSource
    // finds its source row from it.
    return createIndex(row, column);
}

QModelIndex TGridRowsModel::parent(const QModelIndex&) const
{
    // Groups are not a tree: heads are lines beside their rows, and the depth is held in
    // TGridLine::level.
    return {};
}

QModelIndex TGridRowsModel::sibling(int row, int column, const QModelIndex&) const
{
    return index(row, column);
}

int TGridRowsModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !sourceModel())
        return 0;
    return Identity() ? sourceModel()->rowCount() : int(m_lines.size());
}

int TGridRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

QModelIndex TGridRowsModel::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel())
        return {};
    const int row = RowOfLine(proxyIndex.row());
    // Heads and footers are valid lines here but map to an invalid source index, so data and flags
    // have to answer for them.
    return row < 0 ? QModelIndex() : sourceModel()->index(row, proxyIndex.column());
}

QModelIndex TGridRowsModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    const int line = LineOfRow(sourceIndex.row());
    return line < 0 ? QModelIndex() : index(line, sourceIndex.column());
}

QVariant TGridRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // Group lines are answered before the base class is asked, because it reads through
    // mapToSource and would find no source cell for them.
    if (const TGridLine* footer = GroupFooter(index.row()))
        return FooterData(*footer, index.column(), role);
    const TGridLine* head = GroupHead(index.row());
    if (!head)
        return QAbstractProxyModel::data(index, role);
    switch (role) {
    case Qt::DisplayRole:
        // The head's text stands in its first column (the grid draws it across the row).
        if (index.column() == 0)
            return GroupText ? GroupText(*head) : head->value.toString();
        return {};
    case Qt::FontRole: {
        QFont font = QGuiApplication::font();
        font.setBold(true);
        return font;
    }
    case Qt::BackgroundRole:
        return QGuiApplication::palette().brush(QPalette::Button);
    default:
        return {};
    }
}

QVariant TGridRowsModel::FooterData(const TGridLine& footer, int column, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        // The value was computed during the build, so painting a footer sums nothing.
        return column == m_summaryColumn ? footer.value : QVariant();
    case Qt::TextAlignmentRole:
        return column == m_summaryColumn ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case Qt::FontRole: {
        QFont font = QGuiApplication::font();
        font.setBold(true);
        return font;
    }
    case Qt::BackgroundRole:
        return QGuiApplication::palette().brush(QPalette::Midlight);
    default:
        return {};
    }
}

QVariant TGridRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!sourceModel())
        return {};
    // Columns are the same in both models, so horizontal sections need no mapping, while vertical
    // ones are line numbers and are mapped below.
    if (orientation == Qt::Horizontal)
        return sourceModel()->headerData(section, orientation, role);
    // The indicator column marks the current line; numbers of rows sorted and grouped would read as nonsense.
    if (role == Qt::DisplayRole)
        return {};
    const int row = RowOfLine(section);
    return row < 0 ? QVariant() : sourceModel()->headerData(row, orientation, role);
}

Qt::ItemFlags TGridRowsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Heads and footers can be selected but not edited, as no source cell stands behind them.
    if (RowOfLine(index.row()) < 0)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return QAbstractProxyModel::flags(index);
}
