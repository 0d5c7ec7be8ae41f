#pragma once

#include "editing/window/PageDescription.h"

#include <QStringList>

class IPageRules;
class TOrderEditorFactory;

// The descriptions of the transfer order 16 ("16_1" to "16_7") and of its
// counter-order 16/1 ("161_1" to "161_6"): each a delta over the one before,
// the first of each family over the transfer order base page "10", whose
// final-party, encumbrance and section-identifier parts they share.
const QStringList& Order16PageIds();
const QStringList& Order161PageIds();
TPageDescription Order16Description(const QString& id);
// Registers every version of both families (identifiers registered already
// are left as they are).
void RegisterOrder16Pages(TOrderEditorFactory& registry);
// The rules of both families: the stage of the page is read from its identifier.
const IPageRules& Order16PageRules();
