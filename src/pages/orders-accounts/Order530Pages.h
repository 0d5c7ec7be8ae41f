#pragma once

#include "editing/window/PageDescription.h"

class IPageRules;
class TOrderEditorFactory;

// The description of the first order change page (order 530): "530_1".
TPageDescription Order530Description(const QString& id);
// Registers "530_1" (an identifier registered already is left as it is).
void RegisterOrder530Pages(TOrderEditorFactory& registry);
// The page's rules: the new status required or to stay empty by the changed
// order's operation code.
const IPageRules& Order530PageRules();
