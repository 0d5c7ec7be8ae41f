#pragma once

#include <QString>
#include <QStringList>

// The rules of the code edits and their selection dialog that need no window.

// A column width in pixels: zero or more is pixels; -p is p per cent of the
// grid's client width less the indicator and two vertical scroll bars,
// rounded up.
int CodeColumnWidth(int width, int clientWidth, int indicatorWidth, int scrollBarWidth);
// A dialog's height (or width): above 0 pixels; below 0 that per cent of the
// screen's height (width), rounded up; 0 keeps the current one.
int CodeDialogExtent(int size, int screenExtent, int current);
// The directory statement sorted by the field number (from 1): the text cut at
// its first "order by" (in any case), then " order by <n>" and " desc" when
// descending.
QString SortedDirectorySQL(const QString& sql, int fieldNumber, bool ascending);
// The section of the settings file that keeps a selection dialog's layout:
// "<active form>\<owner>\<edit>\frm_SelectCode", empty names left out.
QString SelectCodeSection(const QString& activeForm, const QString& owner, const QString& edit);
// The text without the characters below a blank at its start and end.
QString StripControlChars(const QString& text);
// True for a key whose release restarts the fast find: every key but the
// control keys, blank, the paging and arrow keys and Delete.
bool KeyRestartsFastFind(int qtKey);
