#include "program/ProgramWindow.h"

#include "core/startup/Login.h"
#include "documents/orderlist/ProxyQuery.h"
#include "documents/ports/DocViewHost.h"
#include "editing/LogViewer.h"
#include "mainwindow/automation/ZELTTalvImpl.h"

#include <QApplication>
#include <QDBusConnection>
#include <QScreen>

// A loaded order gets its list columns from the per-type fillers, as orders the exchange takes in.
TProgramWindow::TProgramWindow() : m_viewHost(m_window, [](int docId) { FillOrderListFields(docId); })
{
    frmMain = &m_window;
    SetDocViewHost(&m_viewHost);
    // Closing the main window ends the program's event loop: the platform's
    // quit on the last window does not come when a window still shown at the
    // close (the action protocol) is hidden afterwards instead of closed. A
    // protocol line that comes late does not bring its window up again.
    // Only the loop Exec runs is ended: asked with no loop running, the exit
    // would stay pending and end at once every loop the process starts later,
    // so that no modal window of a later session would open.
    m_window.OnClosed = [this] {
        SetActionLogShowWindow(false);
        if (m_runsLoop)
            QCoreApplication::exit(0);
    };
    m_logShowsWindow = ActionLogShowWindow();
}

TProgramWindow::~TProgramWindow()
{
    SetActionLogShowWindow(m_logShowsWindow);
    SetDocViewHost(nullptr);
    frmMain = nullptr;
}

int TProgramWindow::Exec()
{
    m_runsLoop = true;
    const int code = QApplication::exec();
    m_runsLoop = false;
    return code;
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
        code = program.Exec();
    }
    ShutdownCleanup();
    return code;
}
