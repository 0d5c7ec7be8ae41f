#pragma once

#include <QStringList>

class QSqlDatabase;

// The initial database: the tables that no version step creates, made by the
// library's scripts under "initial/" (run in the order of their names, each
// subsystem's tables in a script of its own) and left at schema version 1,
// from where the version steps take it on.

// The resource names of the initial scripts, in the order they run.
QStringList InitialDatabaseScripts();

// Runs the script on the connection (open, with no transaction of its own) when
// the database has no table control yet, in one transaction; true when it ran,
// false when the database already had control. Two workstations starting on
// one empty database run it once: the second waits for the first and then
// finds the table. Failures raise.
bool CreateInitialDatabase(const QSqlDatabase& connection);
