#pragma once

#include "editing/window/PageDescription.h"

class IPageRules;
class TOrderEditorFactory;

// The descriptions of the pages of the order changing the parameters of a
// depo account or its section (order 93): "93_1", and "93_2" and "93_3" as
// deltas over the format before each.
TPageDescription Order93Description(const QString& id);
// Registers the three (an identifier registered already is left as it is).
void RegisterOrder93Pages(TOrderEditorFactory& registry);
// The pages' rules: the lookups follow the depositor and the account, an
// account chosen alone brings its depositor, and the third format hands the
// depositor to the list's line editor.
const IPageRules& Order93PageRules();
