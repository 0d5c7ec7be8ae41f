#pragma once

#include "editing/window/PageDescription.h"

#include <QString>

#include <span>

class TOrderEditorFactory;

// The descriptions of the report request pages: the request base page
// ("40", never registered) and order 40's six format versions, each a delta
// over the one before.
TPageDescription Order40Description(const QString& id);
// The version of a description: 0 the base page, 1 to 6 order 40's.
int Order40Version(const QString& id);
struct TOrder40PageId
{
    const char* id;
    const char* className;
};
std::span<const TOrder40PageId> Order40PageIds();
void RegisterOrder40Pages(TOrderEditorFactory& registry);
