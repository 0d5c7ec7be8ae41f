/*
 * Tests the database login form on its own and then through ShowDBLoginDialog, the route by which
 * callers reach it. The direct tests read its texts, caption, focus order and default button. The
 * last test installs the dialog, lets a scoped runner act as the user, and compares what the
 * caller's variables hold after OK and after cancelling. The application title and the installed
 * dialog are shared state, so the tests that change them put them back or clear them.
 */
#include "core/startup/Login.h"
#include "core/MsgDialogs.h"
#include "coreui/DBLoginForm.h"
#include "coreui/DialogRunner.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Delivers the event straight to the widget, so its focus handling runs even though the form has
// not been shown. sendEvent is synchronous, which lets the event live on the stack.
void focusIn(QWidget* w)
{
    QFocusEvent event(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w, &event);
}

} // namespace

TEST(DBLoginFormTest, ControlsAndTheirTexts)
{
    TDBLoginForm form;
    EXPECT_EQ(form.Label3->text(), QStringLiteral("Введите имя пользователя и пароль для подключения к базе данных"));
    EXPECT_EQ(form.GroupBox1->title(), QStringLiteral(" Вход "));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Код пользователя"));
    EXPECT_EQ(form.Label2->text(), QStringLiteral("Пароль"));
    EXPECT_EQ(form.PasswordEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.cbSaveUN->text(), QStringLiteral("Сохранить имя пользователя"));
    EXPECT_EQ(form.OkBtn->text(), QStringLiteral("OK"));
    EXPECT_EQ(form.CancelBtn->text(), QStringLiteral("Отмена"));
}

TEST(DBLoginFormTest, CaptionFromTheDatabaseNameOrTheTitle)
{
    struct Case
    {
        QString database;
        QString shown;
    };
    // With an empty name the caption is first the bare prefix with its trailing blank, and showing
    // the form replaces it with the application title. With "zelt" the caption stays as it was
    // set.
    const Case cases[] = {
        {QString(), QStringLiteral("ПО \"Талв\"")},
        {QStringLiteral("zelt"), QStringLiteral("Подключение к БД zelt")},
    };
    const QString oldTitle = ApplicationTitle();
    SetApplicationTitle(QStringLiteral("ПО \"Талв\""));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.database.toStdString());
        TDBLoginForm form;
        form.SetDataBase(c.database);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Подключение к БД ") + c.database);
        form.show();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.windowTitle().toStdString(), c.shown.toStdString());
    }
    SetApplicationTitle(oldTitle);
}

TEST(DBLoginFormTest, FocusEnterAndTheDefaultButton)
{
    // Without a user name the focus starts there; once one is filled in, it starts at the
    // password.
    TDBLoginForm empty;
    EXPECT_EQ(empty.InitialFocus(), empty.UserNameEdit);
    TDBLoginForm form;
    form.SetUserName(QStringLiteral("ivanov"));
    EXPECT_EQ(form.InitialFocus(), form.PasswordEdit);

    focusIn(form.UserNameEdit);
    EXPECT_FALSE(form.OkBtn->isDefault()) << "Enter in the user name does not confirm";
    focusIn(form.PasswordEdit);
    EXPECT_TRUE(form.OkBtn->isDefault());

    form.show();
    form.UserNameEdit->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form.UserNameEdit, &enter);
    // focusWidget() gives the form's own focus child, so the check does not depend on the window
    // being active.
    EXPECT_EQ(form.focusWidget(), form.PasswordEdit) << "Enter moves on";
    EXPECT_EQ(form.result(), 0) << "and closes nothing";
    QApplication::sendEvent(form.PasswordEdit, &enter);
    EXPECT_EQ(form.focusWidget(), form.cbSaveUN);
}

TEST(DBLoginFormTest, InstalledDialogFillsInAndReadsBack)
{
    InstallDBLoginDialog();
    struct Case
    {
        const char* name;
        bool ok;
    };
    for (const Case c : {Case{"OK", true}, Case{"Отмена", false}}) {
        SCOPED_TRACE(c.name);
        QString seenUser;
        bool seenRemember = false;
        // The callback runs in place of the modal loop: it notes what the form was filled with,
        // types new values, clicks a button and returns the form's result.
        ScopedDialogRunner runner([&](QDialog& dialog) {
            auto& form = dynamic_cast<TDBLoginForm&>(dialog);
            seenUser = form.UserName();
            seenRemember = form.RememberUN();
            form.UserNameEdit->setText(QStringLiteral("petrov"));
            form.PasswordEdit->setText(QStringLiteral("секрет"));
            // Unticked in both cases, so only the button decides whether the caller sees the
            // change.
            form.cbSaveUN->setChecked(false);
            (c.ok ? form.OkBtn : form.CancelBtn)->click();
            return form.result();
        });
        QString user = QStringLiteral("ivanov");
        QString password;
        bool remember = true;
        EXPECT_EQ(ShowDBLoginDialog(QString(), user, password, remember), c.ok);
        EXPECT_EQ(seenUser, QStringLiteral("ivanov"));
        EXPECT_TRUE(seenRemember);
        // After OK the caller gets "petrov", the typed password and false. After cancelling, the
        // variables keep "ivanov", an empty password and true.
        EXPECT_EQ(user, c.ok ? QStringLiteral("petrov") : QStringLiteral("ivanov"));
        EXPECT_EQ(password, c.ok ? QStringLiteral("секрет") : QString());
        EXPECT_EQ(remember, !c.ok);
    }
    SetDBLoginDialog(nullptr);
}
