#pragma once

#include "editing/window/PageDescription.h"

class IPageRules;
class TOrderEditorFactory;

// The descriptions of the crediting order's pages: the base page of the
// crediting orders ("35_base4", never registered by itself) and the newest
// page of order 35 over it ("35_10").
TPageDescription Order35Description(const QString& id);
// Registers "35_10" and, for the later format that shows the same page, "35_11".
void RegisterOrder35Pages(TOrderEditorFactory& registry);
// The crediting page's rules: the sender's checks follow the place of
// settlement and the security, the amount and currency go together, and the
// checks that weigh the place, the sender, the bases and the encumbrances.
const IPageRules& Order35PageRules();
