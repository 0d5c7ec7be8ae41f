/*
 * Builds a small modal-style form that asks for a private key's password and hands back what was
 * typed.
 */
#include "crypto/windows/KeyPasswordDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TKeyPasswordDialog::TKeyPasswordDialog(const QString& prompt, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Пароль закрытого ключа"));
    auto* layout = new QVBoxLayout(this);
    // The dialog keeps to its layout's size hint, so the user can't resize it and a longer prompt
    // makes it larger.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The facade's texts break lines with a carriage return.
    QString text = prompt;
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    auto* label = new QLabel(text, this);
    // Plain text keeps any markup characters in the prompt literal.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("edPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMinimumWidth(320);
    label->setBuddy(m_password);
    layout->addWidget(m_password);
    auto* buttons = new QDialogButtonBox(this);
    // As the default button, it lets Enter confirm the password.
    buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// The text is returned after a rejection too, so the caller must look at the dialog's result
// first.
QString TKeyPasswordDialog::Password() const { return m_password->text(); }
