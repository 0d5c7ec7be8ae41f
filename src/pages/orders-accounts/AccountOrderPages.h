#pragma once

#include "editing/window/PageDescription.h"

#include <QStringList>

class TOrderEditorFactory;

// The descriptions of the plain account orders: the depo account order
// "02_1", the trading-system participant's questionnaire "04_1", the
// trustee's account order "91_1" and the order cancelling an earlier order
// "70_1".
std::span<const TPageTable* const> AccountOrderPageTables();
const QStringList& AccountOrderPageIds();
TPageDescription AccountOrderDescription(const QString& id);
// Registers the pages (identifiers registered already are left as they are).
void RegisterAccountOrderPages(TOrderEditorFactory& registry);
