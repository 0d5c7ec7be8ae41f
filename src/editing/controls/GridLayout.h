#pragma once

#include <QString>

class QTableView;
class TDataSetModel;

// The layout of a grid over a dataset (the order, widths and hidden state of
// its columns) in a section of an ini file, one line per field:
// "<field>=<visual position>,<width>,<hidden 0/1>". Fields the file does not
// name keep their place; a line of a field the grid does not show is ignored.
void SaveGridLayout(const QTableView& grid, const TDataSetModel& model, const QString& iniFileName,
                    const QString& section);
// Loading answers whether the section named any field of the grid.
bool LoadGridLayout(QTableView& grid, const TDataSetModel& model, const QString& iniFileName, const QString& section);

// The file a layout goes to: the layout file of the profile folder for an
// empty name, a name without a folder put into the profile folder.
QString GridLayoutFileName(const QString& iniFileName);
