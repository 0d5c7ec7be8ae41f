#pragma once

#include "editing/window/PageDescription.h"

#include <QStringList>

class IPageRules;
class TOrderEditorFactory;

// The descriptions of the transfers between two sections of one depo account:
// orders 20 ("20_1" to "20_3"), 20/1 ("201_1") and 20/2 ("202_1", "202_2"),
// deltas over the transfer order base page "10".
const QStringList& Order20PageIds();
TPageDescription Order20Description(const QString& id);
// Registers every page (identifiers registered already are left as they are).
void RegisterOrder20Pages(TOrderEditorFactory& registry);
// The rules of the three families; the page's kind is read from its identifier.
const IPageRules& Order20PageRules();
