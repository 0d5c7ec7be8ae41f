/*
 * Builds the login dialog in code and connects it to the login service through a callback.
 * InstallDBLoginDialog registers a function that, for each request, creates a form on the stack,
 * fills it from the caller's values, runs it through ExecDialog and copies the values back on
 * acceptance. While it is open, an event filter on the two edits steers Enter and moves the
 * default state of the OK button with the focus. The caption is kept in its database form and is
 * adjusted only when the dialog is shown.
 */
#include "coreui/DBLoginForm.h"

#include "core/startup/Login.h"
#include "core/MsgDialogs.h"
#include "coreui/DialogRunner.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// Without a parent the active window is used, so the dialog stays above it. CustomizeWindowHint
// turns off the default title-bar buttons, leaving the title alone; OK and "Отмена" are the
// visible ways out.
TDBLoginForm::TDBLoginForm(QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow(),
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    Image1 = new QLabel(this);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(32, 32));
    Label3 = new QLabel(QStringLiteral("Введите имя пользователя и пароль для подключения к базе данных"), this);
    Label3->setWordWrap(true);

    GroupBox1 = new QGroupBox(QStringLiteral(" Вход "), this);
    Label1 = new QLabel(QStringLiteral("Код пользователя"), GroupBox1);
    UserNameEdit = new QLineEdit(GroupBox1);
    Label1->setBuddy(UserNameEdit);
    Label2 = new QLabel(QStringLiteral("Пароль"), GroupBox1);
    PasswordEdit = new QLineEdit(GroupBox1);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    Label2->setBuddy(PasswordEdit);
    cbSaveUN = new QCheckBox(QStringLiteral("Сохранить имя пользователя"), GroupBox1);
    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(UserNameEdit, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(PasswordEdit, 1, 1);
    grid->addWidget(cbSaveUN, 2, 1);

    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addWidget(Label3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    // Ties the window to the layout's size hint, so the user can't resize it and it follows its
    // contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // focusNextChild in eventFilter follows this chain, so the order also decides where Enter
    // leads: user name, password, check box.
    setTabOrder(UserNameEdit, PasswordEdit);
    setTabOrder(PasswordEdit, cbSaveUN);
    setTabOrder(cbSaveUN, OkBtn);
    setTabOrder(OkBtn, CancelBtn);
    UserNameEdit->installEventFilter(this);
    PasswordEdit->installEventFilter(this);
    OkBtn->setDefault(true);
    // Gives the caption of an unnamed database, which showEvent replaces with the application's
    // title unless SetDataBase has named one.
    setWindowTitle(CaptionForDataBase(QString()));
}

QString TDBLoginForm::UserName() const
{
    return UserNameEdit->text();
}

void TDBLoginForm::SetUserName(const QString& name)
{
    UserNameEdit->setText(name);
}

QString TDBLoginForm::Password() const
{
    return PasswordEdit->text();
}

void TDBLoginForm::SetPassword(const QString& password)
{
    PasswordEdit->setText(password);
}

bool TDBLoginForm::RememberUN() const
{
    return cbSaveUN->isChecked();
}

void TDBLoginForm::SetRememberUN(bool remember)
{
    cbSaveUN->setChecked(remember);
}

void TDBLoginForm::SetDataBase(const QString& name)
{
    m_dataBase = name;
    setWindowTitle(CaptionForDataBase(name));
}

QLineEdit* TDBLoginForm::InitialFocus() const
{
    // Reads the edit's current text, so the user name must be set before this is asked.
    return UserNameEdit->text().isEmpty() ? UserNameEdit : PasswordEdit;
}

QString TDBLoginForm::CaptionForDataBase(const QString& name)
{
    return QStringLiteral("Подключение к БД ") + name;
}

QString TDBLoginForm::ShownCaption(const QString& caption, const QString& applicationTitle)
{
    // Trimming matters: CaptionForDataBase leaves a trailing space after an empty name, and
    // without it the comparison would fail.
    return caption.trimmed() == QStringLiteral("Подключение к БД") ? applicationTitle : caption;
}

bool TDBLoginForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == UserNameEdit || watched == PasswordEdit) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Returning true consumes the key. Otherwise it would travel on to QDialog, which
                // answers Enter by clicking the default button, and the dialog could close before
                // the password is typed.
                focusNextChild();
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            // Focus on the user name takes the default state away and focus on the password gives
            // it back. Other controls aren't watched, so moving on to the check box keeps it. The
            // event itself is passed on, as the edit needs it.
            OkBtn->setDefault(watched == PasswordEdit);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TDBLoginForm::showEvent(QShowEvent* event)
{
    // Done before the base call, so the final title is in place when the dialog appears.
    setWindowTitle(ShownCaption(windowTitle(), ApplicationTitle()));
    QDialog::showEvent(event);
}

void InstallDBLoginDialog()
{
    SetDBLoginDialog([](const QString& dataBase, QString& userName, QString& password, bool& rememberUN) {
        TDBLoginForm form;
        form.SetDataBase(dataBase);
        form.SetUserName(userName);
        form.SetPassword(password);
        form.SetRememberUN(rememberUN);
        form.InitialFocus()->setFocus();
        // On cancel the caller's three variables keep the values they came with.
        if (ExecDialog(form) != QDialog::Accepted)
            return false;
        userName = form.UserName();
        password = form.Password();
        rememberUN = form.RememberUN();
        return true;
    });
}
