/*
 * Measures the visible content of a widget tree from the bottom up, so that inner containers have
 * shrunk before the outer one is compared with its content. Positions are never changed; only
 * heights are.
 */
#include "editing/forms/FitControlHeights.h"

#include "editing/controls/EditControl.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QWidget>

#include <algorithm>

bool IsContentContainer(const QWidget* widget)
{
    return !qobject_cast<const QComboBox*>(widget) && !qobject_cast<const QAbstractSpinBox*>(widget)
           && !qobject_cast<const QAbstractScrollArea*>(widget) && !dynamic_cast<const IEditControl*>(widget);
}

namespace {

bool HasChildWidgets(const QWidget* widget)
{
    const auto children = widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Child dialogs and popups are windows placed on their own, so they are not content.
    return std::any_of(children.begin(), children.end(), [](const QWidget* w) { return !w->isWindow(); });
}

} // namespace

int FitControlHeights(QWidget* control, int depth)
{
    int result = 0;
    if (!control)
        return result;
    for (QWidget* child : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        if (child->isHidden())
            continue;
        if (IsContentContainer(child) && HasChildWidgets(child)) {
            const int height = FitControlHeights(child, depth + 1);
            // A container at y 10, 100 high with content of 40, becomes 42 high but counts as 50,
            // not 52.
            if (height < child->height())
                child->resize(child->width(), height + 2);
            result = std::max(result, child->y() + height);
        } else {
            result = std::max(result, child->y() + child->height());
        }
    }
    return result;
}
