#pragma once

#include "editing/controls/GridRules.h"

#include <QAbstractProxyModel>
#include <QSet>

#include <functional>
#include <vector>

class TDataSetModel;

// The lines a filtered grid shows over its dataset's rows: the rows in the
// query's order, or ordered by the sort column, or grouped by the group
// columns with a head line before each group (and, with a summary field, a
// footer line after it). Data lines map to the rows of
// the dataset model; a group's head maps to none. Without sorting and
// grouping every row is its own line, and the dataset's changes pass through
// row by row; otherwise the lines are built anew after each change of rows.
class TGridRowsModel : public QAbstractProxyModel
{
    Q_OBJECT

public:
    explicit TGridRowsModel(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source) override;
    TDataSetModel* DataSetModel() const;

    // The (first) sort column and its order (soNone: the query's order).
    TGridSortKey Sort() const { return m_sort; }
    // Sorts by the one column (further sort columns end).
    void SetSort(const TGridSortKey& sort);
    // The group columns, outermost first, each with its order.
    const std::vector<TGridSortKey>& Groups() const { return m_groups; }
    void SetGroups(const std::vector<TGridSortKey>& groups);
    bool IsGrouped() const { return !m_groups.empty(); }
    TGridOrdering Ordering() const { return {m_sort, m_groups, m_moreSorts}; }
    // Sort and groups at once (the lines are built once).
    void SetOrdering(const TGridOrdering& ordering);
    // Collapsing hides a group's rows; expanding shows them again.
    bool IsCollapsed(int line) const;
    void SetCollapsed(int line, bool collapsed);

    // The field whose sum each group's footer shows in the field's column
    // (empty, the default: groups have no footer).
    const QString& SummaryField() const { return m_summaryField; }
    void SetSummaryField(const QString& fieldName);

    // The text of a group's head (its column, value and first row).
    std::function<QString(const TGridLine& head)> GroupText;
    // Tells the columns whose texts are ordered as decimals (besides decimal fields).
    std::function<bool(int column)> DecimalTextColumn;

    // The line (-1: none) of a dataset row and the dataset row of a line (-1: a group's head or footer).
    int LineOfRow(int row) const;
    int RowOfLine(int line) const;
    // The group's head of a line, nullptr for a data line.
    const TGridLine* GroupHead(int line) const;
    // The group's footer of a line, nullptr for any other line.
    const TGridLine* GroupFooter(int line) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& idx) const override;

signals:
    // The lines were built anew (after a sort, a grouping or a change of rows).
    void LinesRebuilt();

private:
    bool Identity() const { return m_sort.order == soNone && m_moreSorts.empty() && m_groups.empty(); }
    // Builds the lines from the source's rows (no model signals).
    void BuildLines();
    void Rebuild();
    void BeginChange();
    void EndChange();
    QVariant FooterData(const TGridLine& footer, int column, int role) const;

    TGridSortKey m_sort{-1, soNone};
    std::vector<TGridSortKey> m_groups;
    std::vector<TGridSortKey> m_moreSorts;
    QSet<QString> m_collapsed;
    QString m_summaryField;
    // The summary field's column when the lines were built (-1: none).
    int m_summaryColumn = -1;
    std::vector<TGridLine> m_lines;
    std::vector<int> m_lineOfRow;
    // A change of rows is under way and ends in a reset of the lines.
    bool m_resetting = false;
    std::vector<QMetaObject::Connection> m_connections;
};
