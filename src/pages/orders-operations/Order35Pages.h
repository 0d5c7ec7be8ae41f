#pragma once

#include "editing/window/PageDescription.h"

class TOrderEditorFactory;

// The descriptions of the crediting orders' pages: the base page
// ("35_base4"), not registered by itself, and over it the format versions of
// order 35 ("35_4" to "35_10"), of the fund-unit acquisition 35/2 ("352_1",
// over "35_8"), of 35/1 ("351_4" to "351_7") and of 37 ("37_4" to "37_10"),
// each a delta over the one before.
TPageDescription Order35Description(const QString& id);
// Registers every version under its identifier (the later "35_11" and
// "37_11" are the crediting unit's, CreditingPages).
void RegisterOrder35Pages(TOrderEditorFactory& registry);
