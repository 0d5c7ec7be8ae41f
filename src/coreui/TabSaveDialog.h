#pragma once

#include "coreui/TabFileDialog.h"

// The workstation's save-file dialog. Its check box is captioned
// "Additional CheckBox" until the caller gives a caption.
class TabSaveDialog : public TabFileDialog
{
public:
    TabSaveDialog();

protected:
    void SetUpMode(QFileDialog& dialog) const override;
};
