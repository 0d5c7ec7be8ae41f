#pragma once

#include <functional>
#include <initializer_list>

#include <QString>

class QAbstractItemView;
class QTableView;
class QWidget;
class TFiltereddxDBGrid;
class TDataSet;
class TKVBQuery;

// One column of a read-only list: the field shown and its caption.
struct TListColumn
{
    const char* Field;
    const char* Caption;
};

// Shows the listed fields of the open dataset under their captions and hides
// every other field.
void ShowListColumns(TDataSet& dataSet, std::initializer_list<TListColumn> columns);

// Widens every column of the list to its caption and its texts, up to a
// limit, so that the captions can be read.
void FitListColumns(QTableView& grid);

// Paints an empty list in the button-face colour with grey text, so that a
// page without rows reads as having nothing to show; a list with rows gets
// the window colour and the window-text colour back.
void PaintListFilled(QAbstractItemView& grid, bool hasRows);
// The same, and an empty list is also disabled, so that it takes no clicks.
void ShowListFilled(QAbstractItemView& grid, bool hasRows);

// Reads a page's list anew on the calling thread's connection: prepare gives
// the statement its text or parameters; then the listed columns are shown and
// sized and the list is painted by whether it has rows (an empty one also
// disabled when disableWhenEmpty). The grid does not follow the rows while
// they are read.
void OpenReadOnlyList(TKVBQuery& query, QTableView& grid, std::initializer_list<TListColumn> columns,
                      const std::function<void(TKVBQuery&)>& prepare, bool disableWhenEmpty);

// Sets up a page's read-only list: the grid named, rows selected whole, the
// last column stretched, shown over the query; with a parent panel the grid
// fills it.
void SetUpReadOnlyList(TFiltereddxDBGrid& grid, const QString& name, TKVBQuery& query, QWidget* panel);
