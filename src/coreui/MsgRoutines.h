#pragma once

#include "core/MsgDialogs.h"

#include <QString>
#include <QVariant>

#include <functional>

class QObject;

// The routines around the message boxes that need widgets: bringing the user back
// to the control at fault, the warning question, and the program's way of raising
// its own errors.

// Focuses the control when it can take the focus. Otherwise the nearest tab page
// among its parents is made the current page of its tab widget (when that page's
// tab is visible) and the control then focused if it can be. Nothing for nullptr
// or an object that is no widget.
void FocusControl(QObject* control);

// MsgYesNo with the flags given (callers pass Yes/No with the warning icon and No
// as the default button); true for Yes.
bool AskYesNo(const QString& text, QObject* control = nullptr,
              int flags = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
bool AskYesNoFmt(const QString& format, const QVariantList& args,
                 int flags = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, QObject* control = nullptr);

// Not fatal: raises mException with the text. Fatal: shows the text as a warning,
// asks the application to end, and ends the current operation silently (EAbort).
[[noreturn]] void RaiseError(const QString& text, bool Fatal = false);
// MsgWarning with the control, then ends the current operation silently (EAbort).
[[noreturn]] void ShowErrorAndAbort(const QString& text, QObject* control = nullptr);

// What asks the application to end (by default a queued QCoreApplication::quit);
// tests install their own. Returns the one replaced.
using TApplicationTerminator = std::function<void()>;
TApplicationTerminator SetApplicationTerminator(TApplicationTerminator terminator);
