#pragma once

#include "editing/window/PageDescription.h"

#include <QString>

// The description of an instruction-to-deliver page by its identifier
// ("pg_InstToDeliver2", "Pg_InstToDeliver3").
TPageDescription InstToDeliverDescription(const QString& id);

// Registers the instruction-to-deliver pages in the page registry.
void RegisterInstToDeliverPages();
