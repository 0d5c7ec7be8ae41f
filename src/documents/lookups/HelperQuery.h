#pragma once

#include <QString>
#include <QVariant>

class TKVBQuery;

// The shared reading query: the single-row lookups of one thread reuse one
// pooled query of the thread's data module, taken from the pool on the
// thread's first lookup and kept while the module lives. A lookup leaves it
// open with its row; the caller takes the value before the next lookup of the
// same thread and never walks the query while calling lookups. Each thread
// has its own, on its own connection.
//
// Statements carry their values as parameters :P0, :P1 ... bound in order;
// no value is ever pasted into the SQL text.

// The pool index of the calling thread's shared reading query.
int GetHelperQueryIndex();
// Opens the statement on the shared reading query and returns it.
TKVBQuery& OpenHelperQuery(const QString& sql, const QVariantList& values = {});

// The error of a single-document reader of a missing document:
// "Недействительный DocID (<id>)".
[[noreturn]] void RaiseInvalidDocId(int docId);
// Raises that error when the shared reading query has no row.
void CheckDocFound(int docId);

// True when the table (a name the server resolves as a statement would) has
// the column; False also when there is no such table.
bool TableHasField(const QString& table, const QString& column);
// True when the statement returns a row; run on a query of its own.
bool ExistsFmt(const QString& sql, const QVariantList& values = {});
