#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The database login dialog: user code, password and "Сохранить имя пользователя".
// Enter in either edit moves on to the next control; the OK button is the default
// button only while the password edit has been entered last, so that Enter on the
// check box after it confirms the dialog.
class TDBLoginForm : public QDialog
{
public:
    explicit TDBLoginForm(QWidget* parent = nullptr);

    QString UserName() const;
    void SetUserName(const QString& name);
    QString Password() const;
    void SetPassword(const QString& password);
    bool RememberUN() const;
    void SetRememberUN(bool remember);
    // Setting the database name sets the caption "Подключение к БД <name>".
    const QString& DataBase() const { return m_dataBase; }
    void SetDataBase(const QString& name);

    // The edit that gets the focus first: the password's when a user name is filled in.
    QLineEdit* InitialFocus() const;

    // "Подключение к БД " followed by the name.
    static QString CaptionForDataBase(const QString& name);
    // The caption as shown: the application's title in place of a caption that is
    // "Подключение к БД" alone (no database named).
    static QString ShownCaption(const QString& caption, const QString& applicationTitle);

    QLabel* Image1;
    QLabel* Label3;
    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* UserNameEdit;
    QLabel* Label2;
    QLineEdit* PasswordEdit;
    QCheckBox* cbSaveUN;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString m_dataBase;
};

// Installs the dialog as the program's login dialog (Login.h, ShowDBLoginDialog); it
// runs through ExecDialog.
void InstallDBLoginDialog();
