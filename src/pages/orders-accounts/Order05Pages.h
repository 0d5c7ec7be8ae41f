#pragma once

#include "editing/window/PageDescription.h"

#include <QStringList>

class TOrderEditorFactory;

// The descriptions of the questionnaire order pages: a legal entity's (order
// 05, "05_1" to "05_6") and an individual's (order 06, "06_1" to "06_5"), each
// version a delta over the one before; what the versions add beyond the code
// lookup is the rules' table (QuestionnairePageVersions).
std::span<const TPageTable* const> Order05PageTables();
// The identifiers of the versions, in order.
const QStringList& Order05PageIds();
TPageDescription Order05Description(const QString& id);
// Registers the versions (identifiers registered already are left as they are).
void RegisterOrder05Pages(TOrderEditorFactory& registry);
