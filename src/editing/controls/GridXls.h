#pragma once

#include <QString>

#include <vector>

class QTableView;
class TXlsWriter;

// What a grid shows, written out: its visible columns in the order shown,
// their captions first and the rows after them.

// The model rows to write (all, or the selected ones), in the grid's order.
std::vector<int> GridRowsToWrite(const QTableView& grid, bool allRows);
// The visible columns in the order the grid shows them.
std::vector<int> GridColumnsToWrite(const QTableView& grid);

// Into a worksheet from firstRow on; numbers as number cells, everything else
// as the text the grid shows. Answers the row after the last one written.
int WriteGridToXls(TXlsWriter& writer, const QTableView& grid, int firstRow, bool allRows);

// As text: one line per row (captions first), each cell preceded by one blank
// and the line ended by one blank and a line feed.
QString GridToText(const QTableView& grid);
