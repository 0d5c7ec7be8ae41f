/*
 * Turns a table view into worksheet cells or plain text, both fed by the same two helpers that
 * pick rows and columns. Columns are collected in the header's visual order but kept as model
 * column numbers, so the writers can read the model directly. The worksheet writer hands back the
 * next free row, which lets a caller stack several grids on one sheet. A view without a model
 * yields nothing.
 */
#include "editing/controls/GridXls.h"

#include "editing/controls/XlsWriter.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

namespace {

// Decides by the stored type, not the content: a string "12" stays text, and so do booleans and
// dates.
bool IsNumber_GridXls(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace

// Rows hidden in the view are still included. Without allRows a row counts only when it is
// selected as a whole; a single selected cell does not bring it in.
std::vector<int> GridRowsToWrite(const QTableView& grid, bool allRows)
{
    std::vector<int> rows;
    const QAbstractItemModel* model = grid.model();
    if (!model)
        return rows;
    const QItemSelectionModel* selection = grid.selectionModel();
    for (int row = 0; row < model->rowCount(); ++row)
        if (allRows || (selection && selection->isRowSelected(row, QModelIndex())))
            rows.push_back(row);
    return rows;
}

std::vector<int> GridColumnsToWrite(const QTableView& grid)
{
    std::vector<int> columns;
    const QHeaderView* header = grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        // Hiding is asked by logical number, while the loop runs over positions. With columns
        // shown as 2, 0, 1 and column 1 hidden, the result is {2, 0}.
        const int logical = header->logicalIndex(visual);
        if (!grid.isColumnHidden(logical))
            columns.push_back(logical);
    }
    return columns;
}

int WriteGridToXls(TXlsWriter& writer, const QTableView& grid, int firstRow, bool allRows)
{
    const QAbstractItemModel* model = grid.model();
    if (!model)
        return firstRow;
    int row = firstRow;
    const std::vector<int> columns = GridColumnsToWrite(grid);
    // The sheet column is the position c, not the model column, so hidden columns leave no gaps.
    for (std::size_t c = 0; c < columns.size(); ++c)
        writer.WriteLabel(row, int(c), model->headerData(columns[c], Qt::Horizontal).toString());
    ++row;
    for (const int source : GridRowsToWrite(grid, allRows)) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const QModelIndex index = model->index(source, columns[c]);
            // The edit value decides the cell type, as the display text of a number may already be
            // formatted.
            const QVariant value = model->data(index, Qt::EditRole);
            const QString text = model->data(index, Qt::DisplayRole).toString();
            if (IsNumber_GridXls(value))
                writer.WriteNumber(row, int(c), value.toDouble());
            else if (!text.isEmpty())
                writer.WriteLabel(row, int(c), text);
        }
        ++row;
    }
    return row;
}

QString GridToText(const QTableView& grid)
{
    const QAbstractItemModel* model = grid.model();
    if (!model)
        return {};
    const std::vector<int> columns = GridColumnsToWrite(grid);
    QString text;
    // Two cells A and B give " A B \n".
    const auto line = [&](const auto& cell) {
        for (const int column : columns)
            text += QLatin1Char(' ') + cell(column);
        text += QStringLiteral(" \n");
    };
    line([&](int column) { return model->headerData(column, Qt::Horizontal).toString(); });
    for (const int row : GridRowsToWrite(grid, true))
        line([&](int column) { return model->data(model->index(row, column), Qt::DisplayRole).toString(); });
    return text;
}
