#pragma once

#include "editing/window/PageDescription.h"

class TOrderEditorFactory;

// The descriptions of the debiting orders' pages: the base page
// ("36_base4"), not registered by itself, and over it the format versions of
// order 36 ("36_4" to "36_11"), of the fund-unit redemption 36/2 ("362_1",
// over "36_9") and of the fund-unit exchange 36/35 ("3635_1", over "362_1"),
// each a delta over the one before.
TPageDescription Order36Description(const QString& id);
// Registers every version under its identifier (the later "36_12" and
// "36_13" are the crediting unit's, CreditingPages) and the fund-unit
// orders' application page ("3536_request_1").
void RegisterOrder36Pages(TOrderEditorFactory& registry);
