#pragma once

#include "platform/spreadsheet/SheetCells.h"

// The first worksheet of an .xlsx workbook: shared and inline strings, texts
// of formulas, numbers as their shown text, TRUE and FALSE. Raises
// TExcelException when the file is no readable workbook.
TSheetCells ReadXlsxFirstSheet(const QString& file);
