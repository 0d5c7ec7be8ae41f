#pragma once

#include "coreui/TabFileDialog.h"

// The workstation's open-file dialog. While it is shown the mouse cursor is
// the arrow, whatever cursor the program had put up (a wait cursor of the
// command that opened it); that cursor comes back afterwards.
class TabOpenDialog : public TabFileDialog
{
public:
    // Only an existing file may be chosen.
    bool FileMustExist = false;

protected:
    void SetUpMode(QFileDialog& dialog) const override;
    int Run(QFileDialog& dialog) override;
};
