#pragma once

#include "editing/window/PageDescription.h"

class IPageRules;
class TOrderEditorFactory;

// The description of the page of the order on disclosing the sections of
// depo accounts (order 94): "94_1".
TPageDescription Order94Description();
// Registers "94_1" (an identifier registered already is left as it is).
void RegisterOrder94Pages(TOrderEditorFactory& registry);
// The page's rules: a new order's depositor is the participant itself.
const IPageRules& Order94PageRules();
