#include "program/ProgramWindow.h"

#include "core/startup/Login.h"
#include "documents/orderlist/ProxyQuery.h"
#include "documents/ports/DocViewHost.h"
#include "mainwindow/automation/ZELTTalvImpl.h"

#include <QApplication>
#include <QDBusConnection>
#include <QScreen>

// A loaded order gets its list columns from the per-type fillers, as orders the exchange takes in.
TProgramWindow::TProgramWindow() : m_viewHost(m_window, [](int docId) { FillOrderListFields(docId); })
{
    frmMain = &m_window;
    SetDocViewHost(&m_viewHost);
}

TProgramWindow::~TProgramWindow()
{
    SetDocViewHost(nullptr);
    frmMain = nullptr;
}

int RunProgramWindow()
{
    int code = 0;
    {
        TProgramWindow program;
        TfrmMain& window = program.window();
        // Other programs of the session reach the workstation only in an automation start.
        TZELTTalvService automation;
        StartAutomationServer(QDBusConnection::sessionBus(), automation);
        // Started for automation clients: the window exists but is never shown.
        if (!AutomationStart()) {
            // Without a window manager "maximised" means nothing: the window takes the screen itself.
            if (const QScreen* screen = QGuiApplication::primaryScreen())
                window.setGeometry(screen->availableGeometry());
            window.showMaximized();
        }
        code = QApplication::exec();
    }
    ShutdownCleanup();
    return code;
}
