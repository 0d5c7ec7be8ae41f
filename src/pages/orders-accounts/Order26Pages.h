#pragma once

#include "editing/window/PageDescription.h"

class IPageRules;
class TOrderEditorFactory;

// The description of the page of the securities transfer between
// depositors' sections (order 26): "26_1".
TPageDescription Order26Description();
// Registers "26_1" (an identifier registered already is left as it is).
void RegisterOrder26Pages(TOrderEditorFactory& registry);
// The page's rules: the lookups follow the data, each side's checks follow
// its account and identifier, and the checks that weigh fields together.
const IPageRules& Order26PageRules();
