#pragma once

#include <QString>

// Replacing a view that other views are built on. The old server dropped such
// a view and let its dependents find the new one by name; PostgreSQL refuses
// the drop. So the views built on it (and those built on them) are kept as
// their definitions, dropped with it, and made again on the new view, in the
// open transaction of the step.

// Drops the view (with the views built on it) and creates it from createSql,
// then recreates the dependent views from their kept definitions. A missing
// view raises "Не найдено представление <view>" when mustExist, else it is
// only created. A dependent that no longer fits the new view fails the step
// with the server's text.
void ReplaceViewKeepingDependents(const QString& view, const QString& createSql, bool mustExist);
