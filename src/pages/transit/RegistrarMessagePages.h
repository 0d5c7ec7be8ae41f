#pragma once

#include "editing/window/PageDescription.h"

// The descriptions of the registrars' service message pages: the status
// processing advice ("Pg_StatusProcessingAdvice") and the free format
// message ("Pg_FreeFormatMessage").
TPageDescription StatusProcessingAdviceDescription();
TPageDescription FreeFormatMessageDescription();

// Registers them in the page registry.
void RegisterRegistrarMessagePages();
