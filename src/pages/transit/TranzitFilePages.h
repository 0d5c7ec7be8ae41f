#pragma once

#include "editing/window/PageDescription.h"

// The description of the transit file page ("trz_stnd").
TPageDescription TranzitFilePageDescription();

// Registers the transit pages in the page registry; the program calls it at start.
void RegisterTranzitPages();
