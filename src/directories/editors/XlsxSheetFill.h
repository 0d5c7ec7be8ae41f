#pragma once

#include "platform/spreadsheet/XlsxPackage.h"

#include <QString>
#include <QVariant>

#include <vector>

// Fills worksheet 1 of an .xlsx workbook (a copy of a template) in place: the
// rows given are written from firstRow on, their values in columns A, B, ...
// as one range would be written: a number (an integer or a double) as a
// number, any other value as text (inline, so the shared strings stay as
// they are), an empty value leaves the cell empty; a cell of the template in
// the range keeps its style, cells outside it are kept. Everything else of
// the package stays as the template has it. Raises Exception when the file
// is no workbook or cannot be written.
void FillXlsxSheetRows(const QString& workbookFile, int firstRow, const std::vector<QVariantList>& rows);
