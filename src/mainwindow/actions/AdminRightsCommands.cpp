// The main window's commands of the users, groups and permissions windows
// (handlers of the action table).
#include "mainwindow/actions/MainCommands.h"

#include "documents/rights/PermissionKeys.h"
#include "mainwindow/actions/DocumentSteps.h"
#include "mainwindow/admin/GroupListForm.h"
#include "mainwindow/admin/PermissionsForm.h"
#include "mainwindow/admin/UserListForm.h"

#include <QApplication>
#include <QMainWindow>

namespace {

// The window the administration windows open over: the workstation's main
// window (the active window may be none just after another modal closed).
QWidget* OwnerWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(widget) && widget->isVisible())
            return widget;
    return QApplication::activeWindow();
}

} // namespace

void TMainCommands::acGroupListExecute(int)
{
    if (!Require(QString::fromLatin1(PermissionKey::ChangeUsers)))
        return;
    ShowGroupList(false, OwnerWindow());
    AfterAction(true, true);
}

void TMainCommands::acUserListExecute(int)
{
    if (!Require(QString::fromLatin1(PermissionKey::ChangeUsers)))
        return;
    ShowUserList(false, OwnerWindow());
    AfterAction(true, true);
}

void TMainCommands::acPermissionsExecute(int)
{
    // Everyone may look at the rights; only SETPERMISSIONS may change them.
    ShowPermissions(!m_steps.HasPermission(QString::fromLatin1(PermissionKey::SetPermissions)),
                    OwnerWindow());
    AfterAction(true, true);
}
