#include "editing/frames/SecLineEditor.h"

#include <QDialog>

// A plain modal dialog until the line editor is built.
bool ShowSecLineEditor(QWidget* parent, const TSecLineEditRequest& request)
{
    Q_UNUSED(request);
    QDialog dialog(parent);
    return dialog.exec() == QDialog::Accepted;
}
