#pragma once

#include "editing/window/PageDescription.h"

class IPageRules;
class TOrderEditorFactory;

// The descriptions of the crediting orders' pages: the base page
// ("35_base4") and the modern page over it ("35_modern": section identifier,
// deal, encumbrances), neither registered by itself, and the newest pages of
// orders 35 ("35_10") and 37 ("37_10") over the modern page.
TPageDescription Order35Description(const QString& id);
// Registers "35_10" and "37_10" and, for the later formats that show the same
// pages, "35_11" and "37_11".
void RegisterOrder35Pages(TOrderEditorFactory& registry);
// The crediting page's rules: the sender's checks follow the place of
// settlement and the security, the amount and currency go together, and the
// checks that weigh the place, the sender, the bases and the encumbrances.
const IPageRules& Order35PageRules();
