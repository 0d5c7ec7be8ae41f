#pragma once

#include <QString>

class TDBCodeEdit;
class TDataSet;
class TfrmDirectoryItemBase;

// A code chosen or found in its directory brings a value of the directory's
// row into the edited row (a beneficiary's or an intermediary's name, a
// security's ISIN): the directory's value when it differs; a code the
// directory does not hold clears a value the row has.

// The editor shows a row being edited or inserted, not read-only, and is not
// checking its list's rows.
bool CanTakeFromDirectory(const TfrmDirectoryItemBase& editor);
// The row is being edited or inserted.
bool RowBeingEdited(const TDataSet& row);
// The value of the directory's field into the row's column, as above.
void TakeFromDirectory(TDBCodeEdit& edit, TDataSet& row, const QString& directoryField, const QString& column);
