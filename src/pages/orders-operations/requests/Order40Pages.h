#pragma once

#include "editing/window/PageDescription.h"

#include <QString>

#include <span>

class TOrderEditorFactory;

// The descriptions of the report request pages: the request base page
// ("40", never registered), order 40's six format versions and order 41's
// six, each a delta over the one before.
TPageDescription Order40Description(const QString& id);
// The version of a description: 0 the base page, else the number after the order type.
int Order40Version(const QString& id);
// The order type of a version's description ("41" of "41_3"); empty for the base page.
QString RequestOrderType(const QString& id);
struct TOrder40PageId
{
    const char* id;
    const char* className;
};
std::span<const TOrder40PageId> Order40PageIds();
void RegisterOrder40Pages(TOrderEditorFactory& registry);
