#pragma once

#include "editing/window/PageDescription.h"

#include <QString>
#include <QStringList>

class TOrderEditorFactory;

// The descriptions of the counterparty transfer pages over order170: the base
// page (never registered) and each format version of orders 16/2, 16/3 and
// the 17 family as a delta over the version before it.
TPageDescription Order170Description(const QString& id);
// The identifiers registered, in registration order.
const QStringList& Order170PageIds();
// The page class name of an identifier ("162_1": TfrmOrder162View, "162_2": TfrmOrder162View2).
QString Order170ClassName(const QString& id);
void RegisterOrder170Pages(TOrderEditorFactory& registry);
