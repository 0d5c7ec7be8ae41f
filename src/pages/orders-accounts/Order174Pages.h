#pragma once

#include "editing/window/PageDescription.h"

class TOrderEditorFactory;

// The pages of the counterparty orders with a pledge section, 17/4 ("174_1")
// and 17/5 ("175_1"), over order174: one description, the two orders apart
// only in where the third depositor comes from.
TPageDescription Order174Description(const QString& id);
void RegisterOrder174Pages(TOrderEditorFactory& registry);
