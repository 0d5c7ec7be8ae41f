#pragma once

#include <QString>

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
