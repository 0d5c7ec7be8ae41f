#pragma once

#include <QGroupBox>

class QDialog;
class QDialogButtonBox;
class QListWidget;
class QPushButton;
class TMembershipLists;

// The two lists of the user and group editors with "<" and ">" between them:
// the members on the left, the others on the right. Moves go through the
// editor's lists, which record the change.
class TMembershipBox : public QGroupBox
{
    Q_OBJECT

public:
    TMembershipBox(const QString& title, const QString& membersLabel, const QString& othersLabel, QWidget* parent);
    // Shows the lists (after loading or a move).
    void Bind(TMembershipLists* lists);
    void Refill();

    QListWidget* lbMembers = nullptr;
    QListWidget* lbOthers = nullptr;
    QPushButton* btnInclude = nullptr; // "<"
    QPushButton* btnExclude = nullptr; // ">"

signals:
    void moved();

private:
    void UpdateButtons();

    TMembershipLists* m_lists = nullptr;
};

// The "OK" (btnOK) and "Отмена" (btnCancel) of the user and group editors,
// accepting and rejecting the dialog.
QDialogButtonBox* MakeMembershipEditorButtons(QDialog* dialog);
