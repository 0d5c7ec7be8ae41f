#pragma once

#include "editing/window/PageDescription.h"

#include <QStringList>

class IPageRules;
class TOrderEditorFactory;

// The descriptions of the remaining one-version transfer pages: "13_1" (on
// behalf of an investor), "130_1" and "131_1" (its fixed receiving side and
// basis as defaults), and the one-account pages "30_1", "31_1" and "85_1";
// deltas over the transfer order base page "10".
const QStringList& Order13PageIds();
TPageDescription Order13Description(const QString& id);
void RegisterOrder13Pages(TOrderEditorFactory& registry);
const IPageRules& Order13PageRules();
