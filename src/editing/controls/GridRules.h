#pragma once

#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <span>
#include <vector>

class QWidget;

// The rules of the filtered grid that need no window.

enum TFilterAction { faFilter, faFilterEx, faClear, faExcel };
enum TShowTooltip { stNever, stIfNeed, stAlways };

// What the grid knows when its local menu opens.
struct TGridMenuState
{
    bool clickFieldFilterable = false; // the clicked column shows a field the filter can name
    bool dataSetOpen = false;
    bool allowFilter = true;
    bool filtered = false;             // the grid's filter text is not empty
    bool shiftAndCtrl = false;         // both held when the menu opens
};

// Which items of the local menu are enabled (the structure item: shown).
struct TGridMenuEnabling
{
    bool filter = false;
    bool filterOnCurrent = false;
    bool filterEx = false;
    bool clearFilter = false;
    bool excel = false;
    bool structureVisible = false;
    bool columnsCustomizing = false;
    bool findColumn = false;
};

TGridMenuEnabling GridMenuEnabling(const TGridMenuState& state);

// The longest tooltip text; a longer cell text is cut.
constexpr int MaxTooltipLength = 256;
// The cell's text for its tooltip: trimmed and cut.
QString TooltipText(const QString& cellText);
// Whether a cell shows its tooltip: always, never, or when the text
// (textWidth pixels wide) does not fit the column.
bool TooltipShown(TShowTooltip mode, int textWidth, int columnWidth);

// The text of a group row. A custom text that begins with the character code
// 8 is the whole text (the mark removed); otherwise the row reads
// "<caption> : <value>", followed by the custom text after a blank when there
// is one.
QString GroupRowText(const QString& customText, const QString& caption, const QString& valueText);

// The layout section of a grid without a section of its own: the names of
// the named widgets that hold it, outermost first, and its own, joined by
// "\". The walk stops at the first window; a window of its own (top-level)
// adds nothing, an embedded one adds its name. A grid "grid" on a frame
// "frmX" of a window gives "frmX\grid".
QString DefaultIniSection(const QWidget* grid);

// --- Sorting and grouping ---

// The order of a column: none (the rows keep the query's order), ascending,
// descending.
enum TGridSortOrder { soNone, soAscending, soDescending };

// The order a header click gives a column: ascending from none, descending
// from ascending, and back to the query's order from descending.
TGridSortOrder NextSortOrder(TGridSortOrder current);

// Compares two values of a column: NULL before any value, numbers, dates and
// times by value, Booleans false first, texts in the locale's order ignoring
// case; with decimalText, texts are exact decimals compared by value (blanks
// ignored, "." or "," as the separator).
// Answers <0, 0 or >0.
int CompareGridValues(const QVariant& a, const QVariant& b, bool decimalText = false);

// A column the rows are ordered by.
struct TGridSortKey
{
    int column = -1;
    TGridSortOrder order = soAscending;
    bool operator==(const TGridSortKey&) const = default;
};

// How a grid's rows are ordered: the sort column and the group columns
// (outermost first), each with its order. A window may sort by further
// columns (moreSorts), compared in their order while the columns before are
// equal; they follow sort, which is set whenever they are.
struct TGridOrdering
{
    TGridSortKey sort{-1, soNone};
    std::vector<TGridSortKey> groups;
    std::vector<TGridSortKey> moreSorts;
    bool operator==(const TGridOrdering&) const = default;
};

// The sort columns in their order: sort, then moreSorts (those of order
// soNone left out).
std::vector<TGridSortKey> SortKeys(const TGridOrdering& ordering);

// The ordering after a click on a column's header: a column grouped by turns
// its group's order over (ascending and descending); another column takes
// the next order of NextSortOrder (from none when another column was sorted)
// and becomes the one sort column (further sort columns end).
TGridOrdering OrderingAfterHeaderClick(const TGridOrdering& ordering, int column);

// The rows 0 .. rowCount-1 ordered by the keys, the first key first; value
// gives a row's value of a column. Rows equal in every key keep the query's
// order; keys of order soNone are skipped.
// decimalColumn tells the columns whose texts are exact decimals.
std::vector<int> OrderedRows(int rowCount, const std::vector<TGridSortKey>& keys,
                             const std::function<QVariant(int row, int column)>& value,
                             const std::function<bool(int column)>& decimalColumn = {});

// One line the grid shows: a data row, or the head or footer of a group of rows.
struct TGridLine
{
    int row = -1;      // the data row; -1 for a group's head or footer
    int level = 0;     // the depth of its group (a data row: the number of group columns)
    int column = -1;   // a group's head: the column grouped by
    QVariant value;    // a group's head: the value its rows share
    int count = 0;     // a group's head: the number of its data rows
    QString path;      // a group's head: its values from the outermost group on
    int firstRow = -1; // a group's head: the data row that opened it
    bool footer = false; // a group's footer (after its rows): value holds its summary
};

// The lines of rows grouped by the columns, outermost first: the rows come
// ordered (group columns first), and a group's head goes before its first row
// whenever the value of its column, or of a column before it, changes. The
// rows (and inner groups) of a group whose path is in collapsed are left out,
// its head stays. With footerValue, each group shown unfolded ends in a
// footer line (the head's level, column, path, count and first row) whose
// value is footerValue of all the group's rows.
std::vector<TGridLine> GroupedLines(const std::vector<int>& orderedRows, const std::vector<int>& groupColumns,
                                    const std::function<QVariant(int row, int column)>& value,
                                    const QSet<QString>& collapsed = {},
                                    const std::function<QVariant(std::span<const int> groupRows)>& footerValue = {});

// The exact sum of decimal texts ("1 234,50", "0.50"): blanks ignored, "." or
// "," as the separator; texts that are no numbers (empty ones too) count
// nothing. The sum shows as many decimals as the most precise text, with a
// comma when any text has one, else a point; empty when it overflows.
QString SumOfDecimalTexts(const QStringList& texts);

// Where a column dragged onto the group panel joins the group columns: at
// the position given (-1 or past the end: last). A column already grouped by
// moves there. Answers the new group columns.
std::vector<TGridSortKey> GroupedByAdding(std::vector<TGridSortKey> groups, int column, int position = -1);
// The group columns without this one.
std::vector<TGridSortKey> GroupedByRemoving(std::vector<TGridSortKey> groups, int column);

// The hint the empty group panel shows.
inline const QString GroupPanelHint = QStringLiteral("Для группировки по столбцу перетащите сюда его заголовок");
