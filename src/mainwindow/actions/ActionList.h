#pragma once

#include "mainwindow/actions/ActionTable.h"

#include <QString>

#include <vector>

class QAction;
class QObject;

// The main window's action list AL: one QAction per row of the action table,
// named like its row, with its caption (the menu caption where the row has
// one), shortcut, hint, check mark, visibility and enabled state at creation.
// A command that comes with a later part of the program is never enabled.
class TActionList
{
public:
    struct TItem
    {
        const TActionDef* def;
        QAction* action;
    };

    // The actions are children of the owner.
    explicit TActionList(QObject* owner);

    const std::vector<TItem>& Items() const { return m_items; }
    // The action of the name; EAssertionFailed for a name that is none.
    QAction* Action(const QString& name) const;
    const TItem& Item(const QString& name) const;
    // Sets the enabled state; a command without its handler stays disabled.
    static void SetEnabled(const TItem& item, bool enabled);
    void SetEnabled(const QString& name, bool enabled) const { SetEnabled(Item(name), enabled); }
    void SetVisible(const QString& name, bool visible) const;

private:
    std::vector<TItem> m_items;
};
