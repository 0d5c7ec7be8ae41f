#pragma once

#include "editing/window/PageDescription.h"

class TOrderEditorFactory;

// The description of a marking page (18mark_1 .. 18mark_3).
TPageDescription Order18MarkDescription(const QString& id);
// Registers the marking pages.
void RegisterOrder18MarkPages(TOrderEditorFactory& registry);
