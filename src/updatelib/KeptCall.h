#pragma once

#include <QString>

// Runs one "call <procedure>(...)" as ExecuteStatement does. While a step keeps
// its statements, the call travels with them in place of a round trip of its
// own; should their unit fail, it runs again alone, to raise what it raises.
// For procedures that only read and change rows.
void ExecuteKeptCall(const QString& call);
