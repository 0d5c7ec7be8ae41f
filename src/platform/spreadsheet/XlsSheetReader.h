#pragma once

#include "platform/spreadsheet/SheetCells.h"

// The first worksheet of a legacy .xls workbook (the format's versions 2 to
// 8, read by libfreexl). Raises TExcelException when it cannot be read.
TSheetCells ReadXlsFirstSheet(const QString& file);
