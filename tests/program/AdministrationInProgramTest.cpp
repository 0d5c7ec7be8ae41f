// The Administration menu's users, groups and permissions commands as the
// program installs them: each opens its window over the main window for a
// user holding the right, and without it warns and opens nothing (the
// permissions window opens read-only instead).
#include "ProgramWalkSupport.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

namespace {

// Runs the administration commands against the installed main window and records which modal
// window each one opens. Open queues a look at the active window before triggering the command,
// because the command does not return while its dialog is up. The tests then compare the record
// for a user with rights and for the same user without group memberships.
class AdministrationInProgramTest : public ProgramWalk
{
protected:
    // The defaults describe a command that opened nothing, so an empty title means no window.
    struct TOpened
    {
        QString title;
        bool ownedByMain = false;
        bool okEnabled = false;
    };

    // Runs the command; what modal window it opened (closed again at once).
    TOpened Open(TfrmMain& window, const char* action)
    {
        TOpened opened;
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!form)
                return;
            opened.title = form->windowTitle();
            opened.ownedByMain = form->parentWidget() == &window;
            // A dialog without a button of this name leaves okEnabled false.
            if (auto* ok = form->findChild<QPushButton*>(QStringLiteral("btnOK")))
                opened.okEnabled = ok->isEnabled();
            // Ends the modal loop, which lets Trigger below return.
            form->reject();
        });
        Trigger(window, action);
        return opened;
    }

    // Removes the user from every group instead of deleting single permissions. The login name is
    // lowered to match the stored user code.
    void TakeAwayRights()
    {
        Exec(QStringLiteral("delete from s_group_members where user_id in "
                            "(select user_id from s_users where user_code = lower('%1'))")
                 .arg(GetWindowsUserName()));
    }
};

TEST_F(AdministrationInProgramTest, EachCommandOpensItsWindowForAUserHoldingTheRight)
{
    const struct
    {
        const char* action;
        const char* title;
    } commands[] = {
        {"acUserList", "Пользователи"},
        {"acGroupList", "Группы пользователей"},
        {"acPermissions", "Разрешения"},
    };
    Walk([&](TfrmMain& window) {
        for (const auto& command : commands) {
            SCOPED_TRACE(command.action);
            const TOpened opened = Open(window, command.action);
            EXPECT_EQ(opened.title, QString::fromUtf8(command.title));
            EXPECT_TRUE(opened.ownedByMain);
        }
    });
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join('/').toStdString();
}

TEST_F(AdministrationInProgramTest, WithoutTheRightTheListsWarnAndThePermissionsOpenReadOnly)
{
    TakeAwayRights();
    Walk([&](TfrmMain& window) {
        for (const char* action : {"acUserList", "acGroupList"}) {
            SCOPED_TRACE(action);
            EXPECT_EQ(Open(window, action).title, QString());
            // Takes the newest message; value() gives an empty string when there is none, so the
            // check fails without an index out of range.
            EXPECT_EQ(MessageTexts().value(MessageTexts().size() - 1),
                      QStringLiteral("У Вас нет прав для совершения этой операции."));
        }
        const TOpened permissions = Open(window, "acPermissions");
        EXPECT_EQ(permissions.title, QStringLiteral("Разрешения (только чтение)"));
        EXPECT_FALSE(permissions.okEnabled);
    });
    // One warning for each of the two lists, so the read-only permissions window added no message.
    EXPECT_EQ(MessageTexts().size(), 2) << MessageTexts().join('/').toStdString();
}

} // namespace
