#pragma once

#include <QString>

class QGridLayout;
class QLabel;
class QWidget;
class TDBCheckBox;
class TfrmDirectoryItemBase;
class TkvbDBEdit;

// What the small item editors of the directory window share: their edits are
// named for the row's fields and bound by the editor's data source.

// An edit of the field, at most maxLength characters (0: no limit), letters
// typed kept in capitals when upperCase is set.
TkvbDBEdit* MakeItemEdit(QWidget* parent, const char* name, const QString& field, int maxLength = 0,
                         bool upperCase = false);
// A check box over a field holding "Y" when set and "N" when cleared.
TDBCheckBox* MakeYesNoBox(QWidget* parent, const char* name, const QString& field, const QString& caption);
// A row of the grid: the caption as the label of the edit; the label.
QLabel* AddItemRow(QGridLayout& grid, const QString& caption, QWidget* edit);
// The bound edits made editable, or read-only when the row's dataset cannot
// be changed, and then painted by the editor's checks. An editor without
// checks of its own calls it after binding: the edits start read-only.
void MarkItemEdits(TfrmDirectoryItemBase& editor);
