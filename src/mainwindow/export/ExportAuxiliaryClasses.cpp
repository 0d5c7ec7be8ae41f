#include "mainwindow/export/ExportAuxiliaryClasses.h"

#include "core/files/FileUtils.h"
#include "editing/controls/GridXls.h"
#include "editing/controls/XlsWriter.h"

#include <QTableView>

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
    WriteGridToXls(writer, m_grid, row, AllRows);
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
