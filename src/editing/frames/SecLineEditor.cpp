/*
 * Runs the line editor as a modal dialog and turns its result into true for OK.
 */
#include "editing/frames/SecLineEditor.h"

#include "coreui/DialogRunner.h"
#include "editing/frames/SecLineEditForm.h"

#include <QDialog>

bool ShowSecLineEditor(QWidget* parent, const TSecLineEditRequest& request)
{
    TfrmEditSecLine editor(parent);
    editor.Setup(request);
    return ExecDialog(editor) == QDialog::Accepted;
}
