#pragma once

#include <QString>

// Makes a view again from its create text. The server refuses to drop a view
// that other views are built on, so those views (and the ones built on them)
// are dropped first and made again afterwards from their stored definitions,
// with their owner and grants; a view that no longer fits the new columns
// fails the step with the server's text. A view that is not there is simply
// made; with plain the create runs as a statement that must succeed, else as
// ExecuteIfNotExists.
void RebuildView(const QString& view, const QString& createText, bool plain);

// RebuildView with a plain create for a view that must be there already: a
// missing view raises "Не найдено представление <view>" when mustExist, else it
// is only created.
void ReplaceViewKeepingDependents(const QString& view, const QString& createSql, bool mustExist);
