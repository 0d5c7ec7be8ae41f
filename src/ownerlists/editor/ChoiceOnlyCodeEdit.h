#pragma once

class TDBCodeEdit;
class TfrmDirectoryItemBase;

// Makes a code edit of the dialog take no typed characters: its code is only
// chosen in its selection dialog. Backspace or Delete empties it (the row put
// into edit first) unless the dialog is read-only.
void MakeChoiceOnly(TDBCodeEdit& edit, TfrmDirectoryItemBase& dialog);
