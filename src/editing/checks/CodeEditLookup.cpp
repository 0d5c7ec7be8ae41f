/*
 * Looks a code edit's value up without opening a dialog and maps its Found state to one of three
 * answers.
 */
#include "editing/checks/CodeEditLookup.h"

#include "core/data/DataSet.h"
#include "editing/controls/CodeEdit.h"

TCodeLookup LookUpCodeEdit(QWidget* control, const QString& value)
{
    auto* edit = dynamic_cast<TDBCodeEdit*>(control);
    // A null control fails the cast too.
    if (!edit)
        return TCodeLookup::NotACodeEdit;
    if (edit->DataSource() && edit->DataSource()->ControlsDisabled())
        edit->GetInfoWithoutDialogByText(value);
    else
        edit->GetInfoWithoutDialog();
    return edit->Found() ? TCodeLookup::Found : TCodeLookup::NotFound;
}
