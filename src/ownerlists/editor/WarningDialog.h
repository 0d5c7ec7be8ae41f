#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

// The warning shown before the owner-list editor's manual editing: edits made
// there stay in this list only unless they are put into the directory.
class TdlgWarningEditArm : public QDialog
{
    Q_OBJECT

public:
    explicit TdlgWarningEditArm(QWidget* parent = nullptr);

    QCheckBox* CheckBox1 = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    // Whether the warning is shown before manual editing: True at start-up,
    // then what the user last left ticked. The whole process shares it.
    static bool ShowWarning();
    static void SetShowWarning(bool show);
};
