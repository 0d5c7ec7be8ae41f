#pragma once

#include "editing/ports/MainWindowActions.h"

class TActionList;

// The main window's side of the edit window: its actions, its directory menu
// and their recomputing, read from the main window while it exists. Without
// a main window (the program serving automation clients before it is made)
// there are no actions and nothing to recompute.
class TMainWindowEditActions final : public IMainWindowActions
{
public:
    QAction* Action(const QString& name) override;
    QList<TDirectoryMenuItem> DirectoryMenuItems() override;
    void RefreshDocActions(int docId) override;
    void UpdateDirectoryActions(bool onMenu) override;
};

// The directory menu's items over the action list, in the menu's order: the
// directory update and the separator before it carry kDirectoryUpdateTag,
// every other action its directory type, other separators 0.
QList<TDirectoryMenuItem> DirectoryMenuItemsOf(const TActionList& actions);
