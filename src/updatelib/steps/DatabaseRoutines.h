#pragma once

#include <QString>

// Routines (procedures and functions) and views of the database's own schema,
// as the version steps replace them.

// Drops every procedure or function of that name (each of its signatures) in
// the database's own schema; nothing happens when there is none.
void DropRoutines(const QString& name);

// Makes the view with that select: in place where the view keeps its leading
// columns, else by dropping the old view and creating the new one. A view that
// others depend on and that cannot be changed in place fails the step rather
// than taking its dependants with it.
void ReplaceView(const QString& name, const QString& select);
