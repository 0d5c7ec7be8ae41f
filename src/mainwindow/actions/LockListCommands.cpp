// The main window's command that opens the lock list (handler of the action table).
#include "mainwindow/actions/MainCommands.h"

#include "mainwindow/admin/LockListForm.h"

#include <QApplication>

void TMainCommands::acShowLockListExecute(int)
{
    if (!Require(QStringLiteral("SHOWLOCKS")))
        return;
    // Opened from the main window's menu: the active window owns it.
    ShowLockList(QApplication::activeWindow());
    AfterAction(true, true);
}
