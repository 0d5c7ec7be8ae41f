/*
 * Decides whether a lost focus counts as leaving an edit, and runs the caller's check if it does.
 */
#include "editing/controls/ExitCheck.h"

#include <QFocusEvent>

TExitResult CheckFocusExit(const QFocusEvent* event, bool& checking, const std::function<bool()>& check)
{
    if (checking || event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return TExitResult::NoExit;
    checking = true;
    bool passed = false;
    try {
        passed = check();
    } catch (...) {
        // Left set, the flag would turn later focus losses into NoExit.
        checking = false;
        throw;
    }
    checking = false;
    return passed ? TExitResult::Left : TExitResult::Refused;
}
