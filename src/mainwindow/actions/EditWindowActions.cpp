/*
 * Gives the edit window access to the main window's actions and directory menu. The class methods
 * test frmMain first and do nothing, or return an empty result, while there is no main window.
 * DirectoryMenuItemsOf walks the menu layout and joins its entries with the live actions.
 */
#include "mainwindow/actions/EditWindowActions.h"

#include "core/Exceptions.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/actions/ActionList.h"
#include "mainwindow/actions/MenuLayout.h"

#include <QAction>

namespace {

// A missing layout raises an exception, so callers get a valid reference into MainMenus().
const TMenuLayout& DirectoryMenuLayout()
{
    for (const TMenuLayout& layout : MainMenus())
        if (qstrcmp(layout.name, "mnuDirectories") == 0)
            return layout;
    throw EAssertionFailed(QStringLiteral("Нет меню справочников"));
}

// The directory update is the one directory action without a directory type.
bool IsDirectoryUpdate(const TActionDef* def)
{
    // The null test lets callers pass the result of FindActionDef for an entry that has no
    // definition.
    return def && def->category == catDirectory && def->tag == 0;
}

} // namespace

QList<TDirectoryMenuItem> DirectoryMenuItemsOf(const TActionList& actions)
{
    const std::vector<const char*>& entries = DirectoryMenuLayout().entries;
    QList<TDirectoryMenuItem> items;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const char* entry = entries[i];
        if (qstrcmp(entry, kSeparator) == 0) {
            // Looks one entry ahead, with a bounds test for a separator that ends the menu.
            const bool beforeUpdate = i + 1 < entries.size() && IsDirectoryUpdate(FindActionDef(entries[i + 1]));
            items.append({nullptr, beforeUpdate ? kDirectoryUpdateTag : 0, true});
            continue;
        }
        // Entries that start with "~" give no item.
        if (entry[0] == '~')
            continue;
        const TActionList::TItem& item = actions.Item(QString::fromLatin1(entry));
        // The update's own tag is 0, which plain separators carry too, so it is replaced to keep
        // the two apart.
        items.append({item.action, IsDirectoryUpdate(item.def) ? kDirectoryUpdateTag : item.def->tag,
                      item.action->isVisible()});
    }
    return items;
}

QAction* TMainWindowEditActions::Action(const QString& name)
{
    // An unknown name is caught here and gives nullptr without asking the action list.
    if (!frmMain || !FindActionDef(name.toLatin1().constData()))
        return nullptr;
    return frmMain->AL().Action(name);
}

QList<TDirectoryMenuItem> TMainWindowEditActions::DirectoryMenuItems()
{
    return frmMain ? DirectoryMenuItemsOf(frmMain->AL()) : QList<TDirectoryMenuItem>{};
}

void TMainWindowEditActions::RefreshDocActions(int docId)
{
    // The edit window's document alone, not the list's selection.
    if (frmMain)
        frmMain->RefreshDocActions(docId, false);
}

void TMainWindowEditActions::UpdateDirectoryActions(bool onMenu)
{
    if (frmMain)
        frmMain->UpdateDirectoryActions(onMenu);
}
