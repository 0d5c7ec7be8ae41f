#pragma once

#include <QString>

// The document category whose right a command of the "create" drop-down
// demands before it creates its document (HasDocCategoryRight; without it the
// missing-right warning and nothing else). The codes are those of the
// document category catalog. Empty for a command that needs no category right.
QString CreateCommandCategoryRight(const QString& actionName);
