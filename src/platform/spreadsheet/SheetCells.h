#pragma once

#include <QString>

#include <map>
#include <utility>

// The texts of one worksheet's cells as the spreadsheet program shows them,
// by 1-based row and column; a cell never written reads as empty.
class TSheetCells
{
public:
    QString Text(int row, int column) const;
    void Set(int row, int column, const QString& text);
    // The last row holding a cell; 0 for an empty sheet.
    int LastRow() const;

private:
    std::map<std::pair<int, int>, QString> m_cells;
};

// The text a number stored in a workbook is shown as with the general
// format: an integer without a fraction or an exponent, other numbers with
// up to 15 significant digits.
QString SheetNumberText(double value);

// The first worksheet of the workbook, .xlsx or legacy .xls told apart by
// the file's first bytes. Raises TExcelException when the file cannot be read.
TSheetCells ReadFirstSheet(const QString& file);
