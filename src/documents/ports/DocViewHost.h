#pragma once

#include <QString>

class QObject;

// What viewing and printing documents ask of the main window beyond
// IMainWindow: the list's position, the tool bars it lends to print-form
// windows, the panel of a file that cannot be embedded, the list fields of a
// loaded order and the cursor. The main window installs it at start; until
// then no tool bar is lent and no window carries one, the cursor stays, and
// every other call fails naming what is missing.
class IDocViewHost
{
public:
    virtual ~IDocViewHost() = default;
    // Makes the document current and lets the list show it in the category.
    virtual void ShowDocInMainView(int docId, int categoryId) = 0;
    // The main window's hidden tool bar of that name; null when there is none.
    virtual QObject* LentToolBar(const QString& name) = 0;
    // Closes the window that carries the tool bar, when it exists.
    virtual void CloseToolBarForm(const QString& name) = 0;
    // Fills the host with a panel that names the file and offers to open it
    // with the desktop's program.
    virtual void ShowFilePanel(const QString& fileName, QObject* host) = 0;
    // Fills the list columns of a loaded order.
    virtual void FillOrderListFields(int docId) = 0;
    // The hourglass on or off.
    virtual void SetWaitCursor(bool on) = 0;
};

IDocViewHost& DocViewHost();
// Installs the host (null: none) and returns the one installed before.
IDocViewHost* SetDocViewHost(IDocViewHost* host);
