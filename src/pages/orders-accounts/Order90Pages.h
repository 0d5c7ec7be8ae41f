#pragma once

#include "editing/window/PageDescription.h"

#include <QStringList>

class TOrderEditorFactory;

// The descriptions of the section opening order (order 90): "90_1" to
// "90_4", the later versions changing only the questionnaire's format
// version (their checks the page makes by the version), and of its
// settlement-service variant (order 90/ECS): "90ECS_1".
std::span<const TPageTable* const> Order90PageTables();
const QStringList& Order90PageIds();
TPageDescription Order90Description(const QString& id);
// Registers the versions (identifiers registered already are left as they are).
void RegisterOrder90Pages(TOrderEditorFactory& registry);
