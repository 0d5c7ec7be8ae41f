// The main window's "Снятие блокировок" as the program installs it: the lock
// list opens over the main window for a user holding SHOWLOCKS; without the
// right the warning is shown and nothing opens.
#include "ProgramWalkSupport.h"

#include "core/data/KvbTable.h"
#include "mainwindow/admin/LockList.h"
#include "mainwindow/admin/LockListForm.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

namespace {

// Drives the admin lock list through the main window, with one planted row in locks as the
// evidence. Each test adds that row, then starts a walk in which a zero timer is queued before the
// menu action is triggered, so that the callback can run inside the event loop of a modal form.
// The callback only records what it saw in locals; the expectations after the walk compare these,
// the messages shown and the row count in locks.
class LockListInProgramTest : public ProgramWalk
{
protected:
    void AddForeignLock()
    {
        // The lock belongs to the current user's own s_users row and differs only by PC name; if
        // no user_code matches, nothing is inserted.
        Exec(QStringLiteral("insert into locks (lock_id, lock_type, user_id, pc_name, create_date, param) "
                            "select 'L-WALK', 'DOC_EDIT', user_id, 'PC-OTHER', now(), '42' from s_users "
                            "where user_code = lower('%1')")
                 .arg(GetWindowsUserName()));
    }
};

TEST_F(LockListInProgramTest, AHolderOfTheRightRemovesALockFromTheOpenedList)
{
    AddForeignLock();
    bool opened = false;
    bool ownedByMain = false;
    bool found = false;
    Walk([&](TfrmMain& window) {
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TLockListForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            opened = true;
            ownedByMain = form->parentWidget() == &window;
            TKVBQuery& query = form->List().Query();
            // Record numbers start at 1. The loop stops without moving on, so a match in row 2
            // leaves row 2 current for the OK click.
            for (int row = 1; row <= query.RecordCount() && !found; ++row) {
                query.SetRecNo(row);
                found = form->List().CurrentLockId() == QStringLiteral("L-WALK");
            }
            // Set before the click, because the confirmation is asked while the click is being
            // handled.
            messages.Answer(6);
            form->btOk->click();
            form->btCancel->click();
        });
        Trigger(window, "acShowLockList");
    });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(ownedByMain);
    EXPECT_TRUE(found);
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Вы уверены, что требуется снять блокировку ?")});
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from locks where lock_id = 'L-WALK'")).toInt(), 0);
}

TEST_F(LockListInProgramTest, WithoutTheRightTheWarningIsShownAndNothingOpens)
{
    AddForeignLock();
    // All memberships go first, so no other group can still grant the right.
    Exec(QStringLiteral("delete from s_group_members where user_id = (select user_id from s_users where user_code = "
                        "lower('%1'));"
                        "insert into s_group_members (user_id, group_id) select u.user_id, g.group_id from s_users u, "
                        "s_groups g where u.user_code = lower('%1') and g.group_name = 'Контролеры'")
             .arg(GetWindowsUserName()));
    bool opened = false;
    Walk([&](TfrmMain& window) {
        QTimer::singleShot(0, [&] {
            if (qobject_cast<TLockListForm*>(QApplication::activeModalWidget())) {
                opened = true;
                // Left open, a modal form would keep Trigger from returning.
                QApplication::activeModalWidget()->close();
            }
        });
        Trigger(window, "acShowLockList");
        // With no modal loop to run it, the queued probe fires here, while the locals it
        // references still exist.
        QApplication::processEvents();
    });
    EXPECT_FALSE(opened);
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("У Вас нет прав для совершения этой операции.")});
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from locks where lock_id = 'L-WALK'")).toInt(), 1);
}

} // namespace
