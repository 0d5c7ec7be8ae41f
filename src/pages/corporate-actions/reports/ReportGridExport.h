#pragma once

#include <QString>

class QTableView;

// "Выгрузить в Excel" of the report views: asks the file ("Файлы
// Excel(*.xls)|*.xls|Все файлы (*.*)|*.*", extension "xls") and writes the
// heading above every row of the grid. Nothing when the dialog is cancelled.
void ExportReportGridToExcel(const QTableView& grid, const QString& heading);
