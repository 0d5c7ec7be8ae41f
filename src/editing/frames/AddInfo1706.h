#pragma once

#include "editing/forms/FrameBaseTypeF.h"

class QGroupBox;
class QPushButton;
class TkvbDBEdit;

// The additional information of the counterparty orders in their newer
// format versions: add_info as plain text, bound to the frame's dataset,
// with a button that opens the help on what to write there (the page may
// hide it).
class TfrmAddInfo1706 : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    explicit TfrmAddInfo1706(QWidget* parent = nullptr);
    ~TfrmAddInfo1706() override;

    // The edit writes when it is left.
    void FixChanges() override;

    QGroupBox* gbAddInfo = nullptr;
    TkvbDBEdit* edDopInfo = nullptr;
    QPushButton* btHelp = nullptr;

private:
    void btHelpClick();
};
