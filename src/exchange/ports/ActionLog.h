#pragma once

#include <QString>
#include <QStringList>

// The action protocol window ("Протокол действий") and the extended message
// dialog as the exchange runs use them. The program installs the windows; a
// worker thread's calls never reach a window there. Until then every call
// fails naming what is missing.
class IActionLog
{
public:
    virtual ~IActionLog() = default;
    // Appends the line to the window and writes it to the program log; with
    // showWindow the window comes up when hidden.
    virtual void AddToActionLog(const QString& line, bool showWindow) = 0;
    // Empties the window.
    virtual void ClearActionLog() = 0;
    // Hides the window when it exists.
    virtual void CloseActionLog() = 0;
    // The window's lines; empty when there is no window.
    virtual QStringList GetActionLogLines() = 0;
    // The extended message dialog: the message, the details text, message-box
    // flags (64: information icon), whether Cancel is enabled and whether the
    // details are open. Answers the modal result.
    virtual int ShowExtMessage(const QString& message, const QString& details, int flags, bool cancelEnabled,
                               bool showDetails) = 0;
    // While set (the background mode runs), lines go to the program log
    // only and the window is neither made nor shown. Without a window there
    // is nothing to keep quiet.
    virtual void SetActionLogQuiet(bool quiet) { (void)quiet; }
};

// The installed windows, or the stand-in that fails.
IActionLog& ActionLog();
// Installs the windows (null: none) and returns the ones installed before.
// The caller keeps ownership and keeps them alive while they are installed.
IActionLog* SetActionLog(IActionLog* log);
