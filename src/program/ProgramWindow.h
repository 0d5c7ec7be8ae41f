#pragma once

#include "mainwindow/MainForm.h"
#include "mainwindow/ports/DocumentWindowPorts.h"

// The main window as the program runs it: while it lives it is the program's
// main window (frmMain) and the document model's view host. Made after a
// successful login.
class TProgramWindow
{
public:
    TProgramWindow();
    ~TProgramWindow();
    TProgramWindow(const TProgramWindow&) = delete;
    TProgramWindow& operator=(const TProgramWindow&) = delete;

    TfrmMain& window() { return m_window; }
    // Runs the application's event loop until the window closes.
    int Exec();

private:
    TfrmMain m_window;
    TMainWindowViewHost m_viewHost;
    bool m_logShowsWindow = true;
    // Whether Exec runs the application's loop, the one the closing ends.
    bool m_runsLoop = false;
};

// Runs the main window until it closes: published on the session bus in an
// automation start (and then never shown), otherwise shown over the screen;
// the program's cleanup follows. Answers the event loop's exit code.
int RunProgramWindow();
