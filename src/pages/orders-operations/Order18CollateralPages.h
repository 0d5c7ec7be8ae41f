#pragma once

#include "editing/window/PageDescription.h"

class TOrderEditorFactory;

// The descriptions of the creditors' pages of family 18: the basket
// "18bask_1", "18bask_2", the creditor's questionnaire "18car_1", "18car_2"
// and the selection of securities "18get_1".
TPageDescription Order18CollateralDescription(const QString& id);
// Registers every identifier of these pages (one registered already is left as it is).
void RegisterOrder18CollateralPages(TOrderEditorFactory& registry);
