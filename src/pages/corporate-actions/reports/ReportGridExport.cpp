/*
 * Asks for a file and writes a grid to it as an Excel sheet. The heading takes row 0 and the grid
 * follows from row 1, and the file is written only once the sheet is complete.
 */
#include "pages/corporate-actions/reports/ReportGridExport.h"

#include "core/files/FileUtils.h"
#include "documents/ports/FileDialogs.h"
#include "editing/controls/GridXls.h"
#include "editing/controls/XlsWriter.h"

void ExportReportGridToExcel(const QTableView& grid, const QString& heading)
{
    int filterIndex = 1;
    const QString file = FileDialogs().SaveFile(QString(), QStringLiteral("Файлы Excel(*.xls)|*.xls|Все файлы (*.*)|*.*"),
                                                QStringLiteral("xls"), QString(), filterIndex);
    if (file.isEmpty())
        return;
    TXlsWriter writer;
    writer.WriteLabel(0, 0, heading);
    WriteGridToXls(writer, grid, 1, true);
    SaveAnsiToFile(file, writer.Finish());
}
