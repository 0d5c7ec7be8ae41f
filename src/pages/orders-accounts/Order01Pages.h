#pragma once

#include "editing/window/PageDescription.h"

#include <QStringList>

class TOrderEditorFactory;

// The descriptions of the order opening a depo account with the depositor's
// questionnaire (order 01): "01_1" to "01_3", the later versions changing
// only the questionnaire's format version (the third adds its checks, which
// the page makes by the version).
std::span<const TPageTable* const> Order01PageTables();
const QStringList& Order01PageIds();
TPageDescription Order01Description(const QString& id);
// Registers the versions (identifiers registered already are left as they are).
void RegisterOrder01Pages(TOrderEditorFactory& registry);
