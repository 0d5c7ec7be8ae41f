// The workstation program: the application object, every port's implementation
// (src/program), then the start-up (coreui/ZeltStartup.h) that connects, logs
// the user in and runs the main window, or hands the data-link file to the user
// when it cannot connect.
#include "core/startup/InstallationPath.h"
#include "coreui/ZeltStartup.h"
#include "mainwindow/ZeltApplication.h"
#include "mainwindow/automation/ZELTTalvImpl.h"
#include "program/InstallProgram.h"
#include "program/ProgramWindow.h"
#include "updatelib/InitialDatabase.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    TZeltApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zelt"));
    QApplication::setApplicationVersion(QStringLiteral(ZELT_VERSION));
    // Message boxes carry the program's title as their caption (the widget services
    // set it). No display name is set: the platform would append it to every
    // window's caption, the main window's own caption too.

    // Registering the automation server with the session bus is all such a start does.
    switch (ServerSwitchOf(QApplication::arguments().mid(1))) {
    case TServerSwitch::Register:
        WriteActivationFile(QApplication::applicationFilePath());
        return 0;
    case TServerSwitch::Unregister:
        RemoveActivationFile();
        return 0;
    default:
        break;
    }

    InstallProgram();
    // The updater finds the installation through this entry.
    RegisterZeltAppPath(QApplication::applicationDirPath());

    TStartupOptions options;
    options.arguments = QApplication::arguments().mid(1);
    // A new database gets its initial tables before anybody logs in to it.
    options.prepareDatabase = [](const QSqlDatabase& db) { return CreateInitialDatabase(db); };
    options.runMainWindow = [] { return RunProgramWindow(); };
    return TZeltStartup(std::move(options)).Run();
}
