#pragma once

#include <QString>

class QTableView;

// The export of a grid to a spreadsheet file of the legacy format
// (XlsWriter.h) with a title line above the data: the pre-header as one text
// cell in the first column of the first row, then the grid from the next row
// on, its visible column captions first and its rows after them. Numbers are
// written as number cells, everything else as the text the grid shows.
class TdxDBGridExportExcelReport
{
public:
    TdxDBGridExportExcelReport(QTableView& grid, const QString& fileName);

    // All rows (true) or only the selected ones.
    bool AllRows = true;
    QString PreHeader;

    // Writes the file whole (a file that cannot be written raises; nothing is
    // left half-written).
    void Execute();
    // The bytes Execute writes.
    QByteArray Contents() const;

private:
    QTableView& m_grid;
    QString m_fileName;
};

// Exports the grid (all rows or the selected ones) with the pre-header into the file.
void ExportGridToExcel(QTableView& grid, const QString& fileName, bool allRows, const QString& preHeader);
