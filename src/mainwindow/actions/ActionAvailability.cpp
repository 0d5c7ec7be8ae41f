/*
 * Switches the governed document commands together, by whether the selection is empty; rows with
 * tag 0 keep their state.
 */
#include "mainwindow/actions/ActionAvailability.h"

#include "mainwindow/actions/ActionList.h"

void TSelectionAvailability::RefreshActions(const TIntArray& docIds)
{
    for (const TActionList::TItem& item : m_actions.Items()) {
        if (item.def->category == catDocRelated && item.def->tag > 0)
            TActionList::SetEnabled(item, !docIds.isEmpty());
    }
}
