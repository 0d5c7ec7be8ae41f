/*
 * Sets the shared file dialog up for saving; AnyFile also accepts names not yet existing.
 */
#include "coreui/TabSaveDialog.h"

#include <QFileDialog>

TabSaveDialog::TabSaveDialog()
{
    AdditionalCheckCaption = QStringLiteral("Additional CheckBox");
}

void TabSaveDialog::SetUpMode(QFileDialog& dialog) const
{
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
}
