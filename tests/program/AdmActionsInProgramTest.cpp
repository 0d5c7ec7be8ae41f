// The main window's "Журнал административных действий" as the program installs
// it: the command opens the journal window for a user holding ADMACTVIEW and
// only warns a user without it.
#include "ProgramWalkSupport.h"

#include "core/data/KvbTable.h"
#include "mainwindow/admin/AdmActionsDlg.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

namespace {

// Triggers the journal command twice through the installed main window, first with the ADMACTVIEW
// right and then with it deleted. A timer queued before the command looks at the modal window from
// within its own event loop, closes it and leaves what it saw in local variables for the checks.
class AdmActionsInProgramTest : public ProgramWalk
{
};

TEST_F(AdmActionsInProgramTest, TheCommandOpensTheJournalOnlyForAHolderOfTheRight)
{
    // The row is stamped with the current time because the check expects the window to show
    // today's rows.
    Exec(QStringLiteral("insert into adm_actions (aat_id, aa_description, aa_object, aa_datetime, aa_user_name, "
                        "aa_result, aa_comp_name, aa_ip_address) values "
                        "(1, 'Создание пользователя', 'petrov', localtimestamp, 'admin', 'Y', 'WS', '10.0.0.1')"));
    // The granted round must come first, as the deletion is not undone.
    for (const bool granted : {true, false}) {
        if (!granted)
            Exec(QStringLiteral("delete from s_perm_items where permission_id in "
                                "(select rec_id from s_permissions where code = 'ADMACTVIEW')"));
        QString title;
        // Stays -1 when no window or no result set was found, which differs from an empty
        // journal's 0.
        int rows = -1;
        bool opened = false;
        Walk([&](TfrmMain& window) {
            QTimer::singleShot(0, [&] {
                auto* form = qobject_cast<TfrmAdmActionsDlg*>(QApplication::activeModalWidget());
                if (!form)
                    return;
                opened = true;
                title = form->windowTitle();
                rows = form->Result() ? form->Result()->RecordCount() : -1;
                form->btCancel->click();
            });
            Trigger(window, "acAdmActions");
            // Lets the queued timer run while the variables it captures still exist, even if the
            // command opened nothing.
            QApplication::processEvents();
        });
        EXPECT_EQ(opened, granted);
        if (granted) {
            EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join('/').toStdString();
            EXPECT_EQ(title, QStringLiteral("Журнал административных действий"));
            EXPECT_EQ(rows, 1) << "today's rows of every type";
        } else {
            EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("У Вас нет прав для совершения этой операции.")});
        }
    }
}

} // namespace
