#pragma once

#include "editing/window/PageDescription.h"

class TOrderEditorFactory;

// The description of the order-97 page ("order97").
TPageDescription Order97Description(const QString& id);
// Registers the order-97 page.
void RegisterOrder97Pages(TOrderEditorFactory& registry);
