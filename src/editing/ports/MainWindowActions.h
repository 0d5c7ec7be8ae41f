#pragma once

#include <QList>
#include <QString>

class QAction;

// One item of the main window's directory menu, as the edit window copies it.
struct TDirectoryMenuItem
{
    // The directory action; null for a separator.
    QAction* action = nullptr;
    // The directory type the action opens; kDirectoryUpdateTag for the
    // directory update and the separator before it.
    int tag = 0;
    bool visible = true;
};

// The tag of the directory update and of the separator before it in the
// directory menu, which the edit window keeps hidden.
inline constexpr int kDirectoryUpdateTag = 64206;

// What the edit window uses of the main window: the document actions its tool
// bars show, the directory menu it copies, and the recomputing of both. The
// program installs it at start; until then no action exists (the tool buttons
// stay empty) and refreshing fails naming the main window.
class IMainWindowActions
{
public:
    virtual ~IMainWindowActions() = default;
    // The main window's action of the name ("acSyntaxCheck", ...); null when
    // there is no main window or no such action.
    virtual QAction* Action(const QString& name) = 0;
    // The items of the main window's directory menu, in order; empty when
    // there is no main window.
    virtual QList<TDirectoryMenuItem> DirectoryMenuItems() = 0;
    // Recomputes which document actions are enabled for the document, from its
    // kind, status and keep status.
    virtual void RefreshDocActions(int docId) = 0;
    // Shows the directory actions the user has a right to, before the
    // directory menu drops down.
    virtual void UpdateDirectoryActions(bool onMenu) = 0;
};

// The installed main window's actions, or the stand-in.
IMainWindowActions& MainWindowActions();
// Installs them (null: none) and returns the ones installed before. The
// caller keeps ownership and keeps them alive while they are installed.
IMainWindowActions* SetMainWindowActions(IMainWindowActions* actions);

// True when the main window's action of the name exists and is enabled.
bool MainActionEnabled(const QString& name);
