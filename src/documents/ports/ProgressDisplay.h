#pragma once

#include <QString>

// The shared progress window, as the document model shows its long work. The
// program installs the window's routines at start; until then every call
// fails naming what is missing.
class IProgressDisplay
{
public:
    virtual ~IProgressDisplay() = default;
    // Shows or updates the window.
    virtual void ShowProgress(int percent, const QString& text, bool modal) = 0;
    // Closes the window when it is shown.
    virtual void HideProgress() = 0;
};

// The installed window, or the stand-in that fails.
IProgressDisplay& ProgressDisplay();
// Installs the window (null: none) and returns the one installed before. The
// caller keeps ownership and keeps it alive while it is installed.
IProgressDisplay* SetProgressDisplay(IProgressDisplay* display);
