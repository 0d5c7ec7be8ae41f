#pragma once

#include "editing/window/PageDescription.h"

#include <QStringList>

class TOrderEditorFactory;

// The descriptions of the money-return order 16/4: "164_1" with currency
// requisites only, and "164_2", a delta over it, where the currency code
// chooses between ruble and currency requisites and the deal is added.
const QStringList& Order164PageIds();
TPageDescription Order164Description(const QString& id);
// Registers both versions (identifiers registered already are left as they are).
void RegisterOrder164Pages(TOrderEditorFactory& registry);
