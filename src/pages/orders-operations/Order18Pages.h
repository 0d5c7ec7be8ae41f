#pragma once

#include "editing/window/PageDescription.h"

class TOrderEditorFactory;

// The descriptions of the pages of the collateral-managed obligations of
// family 18: the obligation "18_1" ... "18_6", "1854_2", "1854_3", the marking
// parameters "18par_1", "18par_2", the obligations "18y_1", "18y_2", "18Z_1",
// "18z_2", "18z_3".
TPageDescription Order18Description(const QString& id);
// Registers every identifier of these pages (one registered already is left as it is).
void RegisterOrder18Pages(TOrderEditorFactory& registry);
