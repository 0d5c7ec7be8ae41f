/*
 * Makes a fixed 28 by 26 tool button; the parent's style supplies the icon, so parent must not be
 * null.
 */
#include "editing/controls/ListButton.h"

#include <QToolButton>

QToolButton* MakeListButton(QWidget* parent, const QString& name, const QString& hint, QStyle::StandardPixmap icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setIcon(parent->style()->standardIcon(icon, nullptr, button));
    button->setFixedSize(28, 26);
    return button;
}
