#pragma once

#include "editing/window/PageDescription.h"

#include <QString>
#include <QStringList>

class TOrderEditorFactory;

// The descriptions of the order 19 pages: the base page (never registered)
// and each format version of orders 19/0, 19/1, 19/4 and 19/5 as a delta
// over it; and the money withdrawal order 19/9.
TPageDescription Order19Description(const QString& id);
// The identifiers registered, with the page class each shows.
struct TOrder19PageId
{
    const char* id;
    const char* description;
    const char* className;
};
std::span<const TOrder19PageId> Order19PageIds();
void RegisterOrder19Pages(TOrderEditorFactory& registry);
