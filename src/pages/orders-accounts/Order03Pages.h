#pragma once

#include "editing/window/PageDescription.h"

#include <QStringList>

class TOrderEditorFactory;

// The descriptions of the order naming the operator of a section of a depo
// account with the operator's questionnaire (order 03): "03_1" to "03_3",
// the later versions changing only the questionnaire's format version.
std::span<const TPageTable* const> Order03PageTables();
const QStringList& Order03PageIds();
TPageDescription Order03Description(const QString& id);
// Registers the versions (identifiers registered already are left as they are).
void RegisterOrder03Pages(TOrderEditorFactory& registry);
