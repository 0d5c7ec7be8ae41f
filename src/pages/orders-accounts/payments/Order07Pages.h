#pragma once

#include "editing/window/PageDescription.h"

#include <QStringList>

class TOrderEditorFactory;

// The descriptions of the payment requisites order 07: "07_1" with its
// action and the plain list of sets, and "07_2" ... "07_6", each a delta
// over the one before: the destination of the requisites with its fixing
// date and corporate action, the tree of sets, then clearing sets, the help,
// the deregistration's destination, and the questionnaire code and
// destination required.
const QStringList& Order07PageIds();
TPageDescription Order07Description(const QString& id);
// Registers every version (identifiers registered already are left as they are).
void RegisterOrder07Pages(TOrderEditorFactory& registry);
