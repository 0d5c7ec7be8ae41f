#pragma once

#include <functional>

class QFocusEvent;

// What losing the focus is to an edit that checks its text when it is left.
enum class TExitResult {
    NoExit,  // the focus went to a popup (a calendar, a menu), another window, or a box of the running check
    Left,    // the check passed: the edit is left
    Refused, // the check failed and gave the focus back: the exit is cancelled
};

// Runs the check unless the focus loss is no exit; `checking` keeps the
// check from running again while its own message box has the focus.
TExitResult CheckFocusExit(const QFocusEvent* event, bool& checking, const std::function<bool()>& check);
