#pragma once

#include <QString>

#include <functional>

// Pieces of PL/pgSQL that stand for several statements of the update run and
// travel with the statements a step keeps (ExecuteOrKeepBlock).

// Runs one "call <procedure>(...)" as ExecuteStatement does. While a step keeps
// its statements, the call travels with them in place of a round trip of its
// own; should their unit fail, it runs again alone, to raise what it raises.
// For procedures that only read and change rows.
void ExecuteKeptCall(const QString& call);

// ExecuteOrKeepBlock of the piece (PL/pgSQL statements that only read and
// change rows, doing what replay does). Where it is not kept, or its unit runs
// one statement at a time, the piece is still sent in one round trip; should
// it fail, replay runs in its place, to leave and raise what the statements
// one by one leave and raise.
void ExecutePlpgsqlPiece(const QString& plpgsql, const std::function<void()>& replay);
