#pragma once

#include "editing/window/PageDescription.h"

class IPageRules;
class TOrderEditorFactory;

// The descriptions of the order change pages (order 530): "530_1" and its delta "530_2".
TPageDescription Order530Description(const QString& id);
// Registers "530_1" and "530_2" (an identifier registered already is left as it is).
void RegisterOrder530Pages(TOrderEditorFactory& registry);
// The page's rules: the new status required or to stay empty by the changed
// order's operation code.
const IPageRules& Order530PageRules();
// The second page's rules: a changed operation code marks the edits again.
const IPageRules& Order530View2Rules();
