#pragma once

#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The question of the kind of a person (natural person or legal entity),
// with a message saying whom it is about. "Принять" is enabled once a kind
// is chosen.
class TDialogSelectTypePerson : public QDialog
{
    Q_OBJECT

public:
    explicit TDialogSelectTypePerson(QWidget* parent = nullptr);
    ~TDialogSelectTypePerson() override;

    // Shows the message and the dialog modally; answers the modal result
    // (QDialog::Accepted for "Принять", QDialog::Rejected otherwise).
    int ShowDialog(const QString& Message);
    // The first kind, "Физическое лицо", is chosen.
    bool GetIsFiz() const;
    // The second kind, "Юридическое лицо", is chosen.
    bool GetIsLegl() const;

    QLabel* lMessage = nullptr;
    QGroupBox* rgTypePerson = nullptr;
    QRadioButton* rbFiz = nullptr;
    QRadioButton* rbLegl = nullptr;
    QPushButton* B_Ok = nullptr;
    QPushButton* B_Cancel = nullptr;
};

// The answers of SelectPersonKind besides -1 (nothing chosen).
constexpr int kPersonKindCancelled = 2;
constexpr int kPersonKindFiz = 3;
constexpr int kPersonKindLegl = 4;

// Asks the kind of a person with the message: 2 when the question was
// cancelled, 3 for a natural person, 4 for a legal entity, -1 when nothing
// was chosen.
int SelectPersonKind(const QString& Message);
