// The main window's command that opens the administrator journal.
#include "mainwindow/actions/MainCommands.h"

#include "documents/rights/PermissionKeys.h"
#include "mainwindow/admin/AdmActionsDlg.h"

#include <QApplication>

void TMainCommands::acAdmActionsExecute(int)
{
    if (!Require(QString::fromLatin1(PermissionKey::AdmActView)))
        return;
    ShowAdmActionsDlg(QApplication::activeWindow());
    AfterAction(true, true);
}
