#pragma once

class QSqlDatabase;
struct pg_conn;

// What the PostgreSQL client library knows of a connection that the Qt driver
// does not tell: the connection handle and its transaction state (a transaction
// begun with plain SQL counts as well).

enum class TPgTransactionState { Unknown, Idle, Active, InTransaction, InError };

// The client library's connection under an open QPSQL connection, or nullptr.
pg_conn* PgConnectionOf(const QSqlDatabase& db);
// The connection's transaction state; Unknown for a closed or non-PostgreSQL connection.
TPgTransactionState PgTransactionState(const QSqlDatabase& db);
// True when a transaction is open on the connection (also one that a failed statement aborted).
bool PgInTransaction(const QSqlDatabase& db);

// Switches standard_conforming_strings on for the connection's session, as every
// connection the program opens must have it: the text literals of SqlDialect
// double apostrophes only, which is safe only while a backslash is an ordinary
// character. Raises Exception, naming the setting, when the server refuses or
// keeps it off; the caller then must not use the connection.
void RequireStandardConformingStrings(const QSqlDatabase& db);
