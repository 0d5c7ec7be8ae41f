#include "mainwindow/export/ExportAuxiliaryClasses.h"

#include "core/files/FileUtils.h"
#include "mainwindow/export/XlsWriter.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>
#include <vector>

namespace {

bool IsNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// The model rows to write, in the grid's order.
std::vector<int> RowsToWrite(const QTableView& grid, bool allRows)
{
    std::vector<int> rows;
    const QAbstractItemModel* model = grid.model();
    if (allRows) {
        for (int row = 0; row < model->rowCount(); ++row)
            rows.push_back(row);
        return rows;
    }
    if (const QItemSelectionModel* selection = grid.selectionModel()) {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (selection->isRowSelected(row, QModelIndex()))
                rows.push_back(row);
        }
    }
    return rows;
}

// The visible columns in the order the grid shows them.
std::vector<int> ColumnsToWrite(const QTableView& grid)
{
    std::vector<int> columns;
    const QHeaderView* header = grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!grid.isColumnHidden(logical))
            columns.push_back(logical);
    }
    return columns;
}

} // namespace

TdxDBGridExportExcelReport::TdxDBGridExportExcelReport(QTableView& grid, const QString& fileName)
    : m_grid(grid)
    , m_fileName(fileName)
{
}

QByteArray TdxDBGridExportExcelReport::Contents() const
{
    TXlsWriter writer;
    int row = 0;
    writer.WriteLabel(row++, 0, PreHeader);

    const QAbstractItemModel* model = m_grid.model();
    if (!model)
        return writer.Finish();
    const std::vector<int> columns = ColumnsToWrite(m_grid);
    for (std::size_t c = 0; c < columns.size(); ++c)
        writer.WriteLabel(row, int(c), model->headerData(columns[c], Qt::Horizontal).toString());
    ++row;
    for (const int source : RowsToWrite(m_grid, AllRows)) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const QModelIndex index = model->index(source, columns[c]);
            const QVariant value = model->data(index, Qt::EditRole);
            const QString text = model->data(index, Qt::DisplayRole).toString();
            if (IsNumber(value))
                writer.WriteNumber(row, int(c), value.toDouble());
            else if (!text.isEmpty())
                writer.WriteLabel(row, int(c), text);
        }
        ++row;
    }
    return writer.Finish();
}

void TdxDBGridExportExcelReport::Execute()
{
    SaveAnsiToFile(m_fileName, Contents());
}

void ExportGridToExcel(QTableView& grid, const QString& fileName, bool allRows, const QString& preHeader)
{
    TdxDBGridExportExcelReport report(grid, fileName);
    report.AllRows = allRows;
    report.PreHeader = preHeader;
    report.Execute();
}
