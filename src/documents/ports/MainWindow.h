#pragma once

// What the document model asks of the main window, so that it never includes
// a window. The main window installs it at start; until then every call
// fails naming what is missing.
class IMainWindow
{
public:
    virtual ~IMainWindow() = default;
    // Shows the send window modally and releases it.
    virtual void ShowSendDocsForm() = 0;
    // Requeries the document list, positioned on the current document.
    virtual void RefreshDocList() = 0;
};

// The installed main window, or the stand-in that fails.
IMainWindow& MainWindow();
// Installs the main window (null: none) and returns the one installed before.
// The caller keeps ownership and keeps it alive while it is installed.
IMainWindow* SetMainWindow(IMainWindow* window);
