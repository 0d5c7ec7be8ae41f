#pragma once

#include <QApplication>

class QEvent;
class QObject;

// Delivers an event as the application does; an exception that escapes the
// receiver's handler (a button, a lookup, a timer of any window) is handed to the
// unhandled-exception handler instead of unwinding through Qt, which would end
// the program. Answers false for an event whose handler failed.
bool NotifyGuarded(QObject* receiver, QEvent* event);

// The workstation's application object: every event goes through NotifyGuarded;
// Qt's own captions are in Russian and every window carries the program's icon.
class TZeltApplication final : public QApplication
{
public:
    TZeltApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
