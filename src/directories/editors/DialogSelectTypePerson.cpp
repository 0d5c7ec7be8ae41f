/*
 * Asks with two radio buttons whether a person is a natural person or a legal entity. The
 * accepting button stays disabled until one is chosen, and the modal result together with the
 * checked button gives the answer. A free function wraps the dialog and turns both into one number
 * for callers that need nothing else.
 */
#include "directories/editors/DialogSelectTypePerson.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TDialogSelectTypePerson::TDialogSelectTypePerson(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DialogSelectTypePerson"));
    setWindowTitle(QStringLiteral("Выбор типа лица"));
    lMessage = new QLabel(this);
    lMessage->setObjectName(QStringLiteral("lMessage"));
    lMessage->setWordWrap(true);
    lMessage->setMinimumWidth(320);
    rgTypePerson = new QGroupBox(QStringLiteral("Укажите тип "), this);
    rgTypePerson->setObjectName(QStringLiteral("rgTypePerson"));
    rbFiz = new QRadioButton(QStringLiteral("Физическое лицо"), rgTypePerson);
    rbFiz->setObjectName(QStringLiteral("rbFiz"));
    rbLegl = new QRadioButton(QStringLiteral("Юридическое лицо"), rgTypePerson);
    rbLegl->setObjectName(QStringLiteral("rbLegl"));
    // The group supplies the single click signal used below for both radio buttons.
    auto* kinds = new QButtonGroup(rgTypePerson);
    kinds->addButton(rbFiz, 0);
    kinds->addButton(rbLegl, 1);
    auto* kindLayout = new QVBoxLayout(rgTypePerson);
    kindLayout->addWidget(rbFiz);
    kindLayout->addWidget(rbLegl);

    B_Ok = new QPushButton(QStringLiteral("Принять"), this);
    B_Ok->setObjectName(QStringLiteral("B_Ok"));
    // Neither radio button is checked at first, so there is nothing to accept yet.
    B_Ok->setEnabled(false);
    B_Ok->setDefault(true);
    B_Cancel = new QPushButton(QStringLiteral("Отмена"), this);
    B_Cancel->setObjectName(QStringLiteral("B_Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(B_Ok);
    buttons->addWidget(B_Cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lMessage);
    layout->addWidget(rgTypePerson);
    layout->addLayout(buttons);

    // The signal comes from clicks; checking a radio button with setChecked would leave the button
    // disabled.
    connect(kinds, &QButtonGroup::idClicked, this, [this] { B_Ok->setEnabled(GetIsFiz() || GetIsLegl()); });
    // The choice is tested again here, so this handler does not accept an empty answer.
    connect(B_Ok, &QPushButton::clicked, this, [this] {
        if (GetIsFiz() || GetIsLegl())
            accept();
    });
    connect(B_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TDialogSelectTypePerson::~TDialogSelectTypePerson() = default;

int TDialogSelectTypePerson::ShowDialog(const QString& Message)
{
    lMessage->setText(Message);
    return exec();
}

bool TDialogSelectTypePerson::GetIsFiz() const
{
    return rbFiz->isChecked();
}

bool TDialogSelectTypePerson::GetIsLegl() const
{
    return rbLegl->isChecked();
}

int SelectPersonKind(const QString& Message)
{
    TDialogSelectTypePerson dialog;
    // The modal result is tested first: a kind may be checked and the dialog still cancelled, and
    // then the answer is 2, not 3 or 4.
    if (dialog.ShowDialog(Message) != QDialog::Accepted)
        return kPersonKindCancelled;
    if (dialog.GetIsFiz())
        return kPersonKindFiz;
    if (dialog.GetIsLegl())
        return kPersonKindLegl;
    return -1;
}
