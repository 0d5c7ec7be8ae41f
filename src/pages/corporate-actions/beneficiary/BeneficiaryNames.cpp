/*
 * Keeps a value column of an edited row in step with a code chosen from a directory.
 * CanTakeFromDirectory tells whether the editor is in a state to change the row, and
 * TakeFromDirectory, which does not check this itself, then copies or clears the value.
 */
#include "pages/corporate-actions/beneficiary/BeneficiaryNames.h"

#include "core/data/DataSet.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/forms/DirectoryItemBase.h"
#include "editing/frames/OrderDocBase.h"

bool RowBeingEdited(const TDataSet& row)
{
    return row.State() == dsEdit || row.State() == dsInsert;
}

bool CanTakeFromDirectory(const TfrmDirectoryItemBase& editor)
{
    const TDataSet* row = editor.DataSource()->DataSet();
    // The null test must precede RowBeingEdited, which takes the row by reference.
    return editor.State() == ovsPresent && !editor.InBatchSyntaxCheck() && row && !editor.ReadOnly()
           && RowBeingEdited(*row);
}

void TakeFromDirectory(TDBCodeEdit& edit, TDataSet& row, const QString& directoryField, const QString& column)
{
    const TDataSet* found = edit.Found() ? edit.DictionarySQL() : nullptr;
    // The code shown goes into the row first: the value follows the code.
    WriteShownCode(edit);
    TField& target = row.FieldByName(column);
    if (found && found->Active()) {
        const QString value = found->FieldByName(directoryField).AsString().trimmed();
        if (target.AsString() != value)
            target.SetAsString(value);
    } else if (!target.AsString().isEmpty()) {
        target.Clear();
    }
}
