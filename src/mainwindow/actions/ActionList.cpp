/*
 * Builds the QActions once from the action table, then finds them by row name. Items keep pointers
 * into that table, so its rows must stay in place as long as the list is used.
 */
#include "mainwindow/actions/ActionList.h"

#include "core/Exceptions.h"

#include <QAction>
#include <QKeySequence>

TActionList::TActionList(QObject* owner)
{
    for (const TActionDef& def : MainActionTable()) {
        auto* action = new QAction(owner);
        action->setObjectName(QString::fromLatin1(def.name));
        action->setText(QString::fromUtf8(def.menuCaption ? def.menuCaption : def.caption));
        if (def.hint) {
            action->setToolTip(QString::fromUtf8(def.hint));
            action->setStatusTip(QString::fromUtf8(def.hint));
        }
        // Portable text reads the same key names whatever the interface language.
        if (def.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(def.shortcut), QKeySequence::PortableText));
        action->setCheckable(def.checkable);
        action->setVisible(def.visible);
        m_items.push_back({&def, action});
        // Passing the row's flag through SetEnabled makes a row marked enabled but without a
        // handler start disabled.
        SetEnabled(m_items.back(), def.enabled);
    }
}

const TActionList::TItem& TActionList::Item(const QString& name) const
{
    for (const TItem& item : m_items) {
        if (name == QLatin1String(item.def->name))
            return item;
    }
    // Throwing here means Action never returns null, so SetVisible can use its result unchecked.
    throw EAssertionFailed(QStringLiteral("Нет действия %1").arg(name));
}

QAction* TActionList::Action(const QString& name) const
{
    return Item(name).action;
}

void TActionList::SetEnabled(const TItem& item, bool enabled)
{
    item.action->setEnabled(enabled && item.def->handler != nullptr);
}

void TActionList::SetVisible(const QString& name, bool visible) const
{
    Action(name)->setVisible(visible);
}
