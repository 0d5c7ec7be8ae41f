#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

class QSqlDatabase;
class TDm;

// The start-up and shutdown of the workstation program, apart from the program's
// main function so that a test can drive it: the main thread's data utility module
// and the main data module are created; only when the main connection is then open
// does the main window run; otherwise the data-link file is handed to the user and
// the program ends with exit code 1. Everything is freed in the reverse order.

// The application's title: the caption of every message box and of the main window.
QString ZeltApplicationTitle();

// What the user is told when the desktop cannot open the data-link file (the
// reason why): where the file is and how to edit it.
QString DataLinkFileByHand(const QString& fileName, const QString& reason);

// Installs the widget message service, the progress window and the login dialog.
void InstallWidgetServices();

// The application's handling of an exception that nobody caught: one whose class is
// registered as expected is shown as information, any other as an error; both are logged.
void ReportException(const std::exception& e);

struct TStartupOptions
{
    // The program's file (profile paths, data-link file); empty: the running program.
    QString exeFileName;
    // The program's arguments, without its own name.
    QStringList arguments;
    // Makes the main data module (default: a TDm).
    std::function<std::unique_ptr<TDm>()> createDm;
    // Runs on the main connection before the login (the update library's initial database).
    std::function<bool(const QSqlDatabase&)> prepareDatabase;
    // Creates the main window and runs the message loop until it closes; the exit code.
    // Without a connection the program ends with 1 instead.
    std::function<int()> runMainWindow;
};

class TZeltStartup
{
public:
    explicit TZeltStartup(TStartupOptions options);
    // The whole life of the program; the process's exit code.
    int Run();
    // Whether the main window ran (the main connection was open after start-up).
    bool MainWindowRan() const { return m_mainWindowRan; }

private:
    TStartupOptions m_options;
    bool m_mainWindowRan = false;
};
