#pragma once

#include "editing/controls/GridRules.h"

#include <QString>

#include <vector>

class QTableView;
class TDataSetModel;

// The layout of a grid over a dataset (the order, widths and hidden state of
// its columns, and with an ordering the sort and the grouping) in a section
// of an ini file, one line per field:
// "<field>=<visual position>,<width>,<hidden 0/1>[,<order>,<group level>]",
// the order 0 none, 1 ascending, 2 descending (a group column: its group's
// order), the group level -1 for a column not grouped by. Fields the file
// does not name keep their place; a line of a field the grid does not show is
// ignored; a line of three parts (an older layout) leaves the rows unsorted
// and ungrouped.
void SaveGridLayout(const QTableView& grid, const TDataSetModel& model, const QString& iniFileName,
                    const QString& section, const TGridOrdering* ordering = nullptr);
// Loading answers whether the section named any field of the grid; the
// ordering, when given, gets the sort and grouping the section holds.
bool LoadGridLayout(QTableView& grid, const TDataSetModel& model, const QString& iniFileName, const QString& section,
                    TGridOrdering* ordering = nullptr);

// The file a layout goes to: the layout file of the profile folder for an
// empty name, a name without a folder put into the profile folder.
QString GridLayoutFileName(const QString& iniFileName);
