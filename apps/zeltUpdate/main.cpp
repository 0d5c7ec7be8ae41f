// The program updater: installs the release it carries into the workstation's
// installation folder, with dialogs or silently ("/silent"); "/?" shows the usage.
#include "coreui/ProgramLook.h"
#include "coreui/WidgetMessageService.h"
#include "updater/ZeltUpdater.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zeltUpdate"));
    QApplication::setApplicationDisplayName(QStringLiteral("Установка ПО \"Талв\""));
    // The folder chooser and the message boxes are Qt's own.
    PrepareProgramLook();
    static TWidgetMessageService messages;
    SetMessageService(&messages);
    const int code = TZeltUpdater::Run(TZeltUpdateEnvironment::Default());
    // The process ends at once: nothing is left to wait for.
    std::_Exit(code);
}
