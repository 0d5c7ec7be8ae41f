/*
 * Holds pointers to a document's pages in the order they were added and finds them by index or by
 * UID. VBN and ViewExists share one search, so they agree on what exists.
 */
#include "editing/window/OrderViewList.h"

#include "core/Exceptions.h"
#include "editing/window/BaseOrderView.h"

int TOrderViewList::Add(TfrmBaseOrderView* page)
{
    FList.append(page);
    return int(FList.size()) - 1;
}

TfrmBaseOrderView* TOrderViewList::GetItem(int index) const
{
    // Checked here because QList::at only asserts, and only in debug builds.
    if (index < 0 || index >= FList.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FList.at(index);
}

TfrmBaseOrderView* TOrderViewList::VBN(const QString& UID) const
{
    if (TfrmBaseOrderView* page = Find(UID))
        return page;
    throw Exception(QStringLiteral("Форма \"%1\" не найдена").arg(UID));
}

bool TOrderViewList::ViewExists(const QString& UID) const
{
    return Find(UID) != nullptr;
}

// Null entries, which Add accepts, are passed over.
TfrmBaseOrderView* TOrderViewList::Find(const QString& UID) const
{
    // Pages reach their siblings by the identifiers written in their own code,
    // so the comparison is exact.
    for (TfrmBaseOrderView* page : FList)
        if (page && page->UID == UID)
            return page;
    return nullptr;
}
