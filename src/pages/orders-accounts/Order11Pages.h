#pragma once

#include "editing/window/PageDescription.h"

#include <QStringList>

class IPageRules;
class TOrderEditorFactory;

// The descriptions of the one-version transfer pages from the participant's
// own accounts: "102_1", "11_1" and "12_1", deltas over the transfer order
// base page "10" that bind its controls to other columns with their lookups
// and defaults.
const QStringList& Order11PageIds();
TPageDescription Order11Description(const QString& id);
void RegisterOrder11Pages(TOrderEditorFactory& registry);
const IPageRules& Order11PageRules();
