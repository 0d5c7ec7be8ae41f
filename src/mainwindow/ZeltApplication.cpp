/*
 * Wraps Qt's event delivery in a try block, so a throwing receiver counts as an unhandled event
 * and the event loop goes on.
 */
#include "mainwindow/ZeltApplication.h"

#include "coreui/ProgramLook.h"
#include "mainwindow/UnhandledExceptions.h"

#include <exception>

bool NotifyGuarded(QObject* receiver, QEvent* event)
{
    // Null when the running application is a plain QCoreApplication, whose own notify then
    // delivers the event.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    try {
        // The plain delivery, never this class's own notify again.
        return app ? app->QApplication::notify(receiver, event)
                   : QCoreApplication::instance()->QCoreApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        HandleUnhandledException(e);
        return false;
    }
}

TZeltApplication::TZeltApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    PrepareProgramLook();
}

bool TZeltApplication::notify(QObject* receiver, QEvent* event) { return NotifyGuarded(receiver, event); }
