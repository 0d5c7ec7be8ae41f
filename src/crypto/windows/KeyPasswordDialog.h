#pragma once

#include <QDialog>

class QLineEdit;

// The question for the password of the own private key: the prompt, a line
// that hides what is typed, and the buttons "ОК" and "Отмена". Its size comes
// from its layout.
class TKeyPasswordDialog final : public QDialog
{
public:
    explicit TKeyPasswordDialog(const QString& prompt, QWidget* parent = nullptr);

    QString Password() const;

private:
    QLineEdit* m_password;
};
