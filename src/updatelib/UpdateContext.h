#pragma once

#include "core/Exceptions.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <functional>
#include <vector>

class QByteArray;
class QSqlDatabase;
class QSqlQuery;

// The update context: the one place through which the version steps, the
// registration routines and the closing steps reach the database. It holds the
// connection lent to the update run, one update query on it, the run range and
// the protocol. Process-wide and single-threaded: everything runs on the thread
// that opened it.
//
// Statements run on the borrowed connection. Inside a transaction every
// statement runs under a savepoint, so a failure (tolerated or caught by the
// caller) undoes that statement alone, never half of it, and the transaction
// goes on. The savepoint is set anew behind each statement in the same round
// trip, so a statement that succeeds costs one round trip.

// A statement of the update run failed. The message is the text the user sees;
// sqlState the server's SQLSTATE (empty when the failure did not come from the
// server).
class EUpdateSqlError : public Exception
{
public:
    EUpdateSqlError(QString message, QString sqlState);
    const QString& sqlState() const noexcept { return m_sqlState; }

private:
    QString m_sqlState;
};

// The database kind that the catalog lookups take (they hold one variant of
// each statement, so it only travels along).
enum TDBSupport { dbsAccess, dbsSQLServer };

// Opens the context on the borrowed connection, which must be an open QPSQL
// connection. The database kind becomes dbsSQLServer; the run range is emptied.
// The server's notices are not sent while the context is open (the
// connection's client_min_messages is warning).
void InitUpdateContext(const QSqlDatabase& connection);
// Closes the update query and forgets the connection (never closing it), the
// run range and the catalogs, and gives the connection its level of server
// messages back. Harmless when the context is not open.
void DoneUpdateContext();
// True between InitUpdateContext and DoneUpdateContext.
bool UpdateContextActive();
// The database kind of the open context.
TDBSupport UpdateDBSupport();

// Transactions on the borrowed connection: the step loop's, and those of steps
// that commit part-way (commit, then begin again).
void BeginUpdateTransaction();
// Commits the open transaction; raises when the server rolled it back instead.
void CommitUpdateTransaction();
// CommitUpdateTransaction, then BeginUpdateTransaction, in one round trip
// where the commit succeeds; the commit's failure raises as it does alone,
// with no transaction open after it.
void CommitAndBeginUpdateTransaction();
// CommitAndBeginUpdateTransaction without waiting for the server's answer
// where the open transaction is usable (otherwise it waits as that does), so
// that the run goes on meanwhile: whatever next asks the database (including
// InUpdateTransaction) reads the answer first, as if the COMMIT were sent
// there, and the statements and lines kept since wait behind it. Once it has
// committed, committed runs. Should it fail, what CommitAndBeginUpdateTransaction
// raises is raised there, and again wherever the database is asked, until
// TakeFailedUpdateCommit; nothing kept or written to the protocol since is sent
// or shown.
void CommitAndBeginUpdateTransactionAhead(std::function<void()> committed);
// True while such a COMMIT travels unanswered (a transaction will be open behind it).
bool UpdateCommitTravelling();
// Reads the answer to a travelling COMMIT now; raises its failure.
void SettleUpdateCommit();
// The failure of a travelling COMMIT, once raised (null when none): taken, it
// is raised no more, and what was kept since is dropped unsent. The
// connection is as the failed commit left it.
std::exception_ptr TakeFailedUpdateCommit();
// Rolls the open transaction back; does nothing outside a transaction.
void RollbackUpdateTransaction();
// True while a transaction is open (also when a statement has aborted it).
bool InUpdateTransaction();

// While on (the step loop turns it on for its steps), the transactions that
// BeginUpdateTransaction opens commit without waiting for the server to write
// them to disk (synchronous_commit off for each). Should the server fail
// meanwhile, the database is found as it was after some earlier step, with
// that step's schema version, and the next run goes on from there: a step
// either stays whole or not at all. FlushUpdateCommits then waits until every
// commit of the run is on disk.
void SetLazyUpdateCommits(bool on);
// Waits until the commits made so far are on disk: one transaction of its own
// that writes the stamped schema version (SYS/SCHEMA_VERSION of control) over
// itself, unchanged, and commits with synchronous_commit on, after which the
// server has written everything before it. Does nothing when no commit was
// lazy; raises EUpdateSqlError when the server refuses.
void FlushUpdateCommits();

// While on (the step loop turns it on for a step), statements whose answer
// nobody waits for are kept and sent together, as one unit, when the database
// is next asked something (a query, a probe, a script, a commit or rollback,
// turning this off), in front of what asks it where they can travel so:
// ExecuteStatement of statements that change the database and return no rows,
// ExecuteInsertOrUpdate of two such, ExecuteIfNotExists and ExecuteTolerant
// of one. The protocol lines written meanwhile are kept with them, in their
// places. Should the unit fail, it is undone and the kept statements run one
// by one: the point that sends them then raises exactly what the failing
// statement raises, after the statements and lines before it. So a step's
// work and its failure are those of running every statement at once, as long
// as no code goes on after a failure: code that catches a statement's failure
// and goes on runs in a TExactStatements scope. Kept statements that make a
// unit of some size are sent ahead, without waiting, while the step goes on
// (one unit at a time); whatever next asks the database reads their answer
// first and settles it as if they had travelled in front of it, a failure
// included, so nothing shows outside in another order.
void SetDeferredStatements(bool on);
bool DeferredStatements();
// Sends the kept statements (raising the first failure) and shows the kept lines.
void FlushDeferredStatements();
// Runs replay; or, while statements are kept, keeps plpgsql in its place, a
// piece of PL/pgSQL that does what replay does (raising where replay raises)
// and only reads and changes rows. Should the unit it is sent in fail, replay
// runs in its place, as the kept statements run one by one.
void ExecuteOrKeepBlock(const QString& plpgsql, const std::function<void()>& replay);

// Statements run one by one, each answering at once, for the life of a scope;
// what was kept before is sent first.
class TExactStatements
{
public:
    TExactStatements();
    ~TExactStatements();
    TExactStatements(const TExactStatements&) = delete;
    TExactStatements& operator=(const TExactStatements&) = delete;

private:
    bool m_active;
};

// Runs one SQL text; any failure raises EUpdateSqlError "SQL statement:
// \r<text>\rError info: \r<server's text>". A text of several statements runs
// as a whole: when one of them fails, none of them stays.
void ExecuteStatement(const QString& sql);
// True for one statement that reads or changes rows and cannot change the
// schema (see OpenCatalogQuery).
bool LeavesSchemaAsItIs(const QString& sql);
// ExecuteStatement of a text that its caller knows to leave the schema as it
// is (a unit of statements of which LeavesSchemaAsItIs holds for each).
void ExecuteSchemaKeepingStatements(const QString& sql);
// ExecuteStatement of FormatText(format, args).
void ExecuteStatementFmt(const QString& format, const QVariantList& args);
// Runs the statement and passes over its failure: undone alone, as if it had
// not been sent. While statements are kept, one statement that changes the
// database is kept too, in a piece of PL/pgSQL that passes over its failure in
// its place; what it may change of the schema is forgotten at once.
void ExecuteTolerant(const QString& sql);
// Runs the insert; on a duplicate key (23505) runs the update text, or, when it
// is empty, keeps the existing row. Other failures, and the update's own, raise
// EUpdateSqlError with the server's text.
void ExecuteInsertOrUpdate(const QString& insertSql, const QString& updateSql);
// True when an insert of the run may skip a duplicate key with ON CONFLICT DO
// NOTHING in place of failing and being undone: the database had no trigger of
// its own, no exclusion constraint and no rule on a table when the context
// opened (a trigger's work before the conflict would stay, an exclusion would be
// skipped as well, and a rule refuses the clause).
bool ConflictClauseSkipsDuplicates();
// ExecuteInsertOrUpdate of the two texts, each formatted with its own arguments;
// an empty update format means insert or keep.
void ExecuteInsertOrUpdateFmt(const QString& insertFormat, const QVariantList& insertArgs,
                              const QString& updateFormat, const QVariantList& updateArgs);
// ExecuteInsertOrUpdate of the two texts formatted with the same arguments.
void ExecuteInsertOrUpdateSameArgs(const QString& insertFormat, const QString& updateFormat,
                                   const QVariantList& args);
// Runs DDL that may already have been applied: a "create table <name> ..." of a
// table that exists is not run at all; otherwise the text runs and a failure
// because the object exists (42P07, 42710, 42701, 42P06, 42723) is ignored.
// Other failures raise EUpdateSqlError with the server's text. Give it one
// statement: a failure undoes the whole text.
void ExecuteIfNotExists(const QString& ddl);
// ExecuteIfNotExists of FormatText(format, args).
void ExecuteIfNotExistsFmt(const QString& format, const QVariantList& args);
// Runs a script in batches split at "go" separators (ForEachScriptBatch); raises
// "Ошибка: <text of the last failure>" when the last batch fails.
void ExecuteScript(const QString& script);

// The one update query of the context (a buffered, scrollable QSqlQuery on the
// borrowed connection). Every routine that opens or runs something on it
// invalidates what the caller was reading. It is for queries that read: a
// failure undoes nothing but itself, and what a query might write is undone
// with a statement that fails after it.
QSqlQuery& UpdateQuery();
// Opens a select on the update query and returns it; a failure raises
// EUpdateSqlError with the server's text. The caller reads, then CloseQuery.
QSqlQuery& OpenQuery(const QString& sql);
// OpenQuery of FormatText(format, args).
QSqlQuery& OpenQueryFmt(const QString& format, const QVariantList& args);
// Closes the update query.
void CloseQuery();
// The first column of a select's first row as an integer (OpenQuery, then
// CloseQuery); 0 when it gives no row.
int QueryInt(const QString& sql);

// What the schema probes read of the catalog's columns (ColumnCatalogCache)
// is forgotten whenever the run may change it: by a statement, script or
// query that is not one select, insert, update or delete calling no function
// but value ones (a function may do anything), by a rollback of the
// transaction, by a new context; only the table's own columns by a statement
// that changes that table alone.
// OpenQuery of a query that only reads the catalog: nothing is forgotten.
QSqlQuery& OpenCatalogQuery(const QString& sql);
// The rows of a query that only reads the catalog, read like OpenCatalogQuery
// (a failure raises the same text), each value as text (null when NULL):
// beside the update query, or, when statements are kept, on it (so that they
// may travel with the query). The
// server plans the query once: it stays prepared under the name on the
// update's connection until the context closes. Parameters $1, $2 ... take the
// values in their order.
using TCatalogRows = std::vector<QStringList>;
TCatalogRows ReadPreparedCatalog(const char* name, const char* sql, const QStringList& values);

// The run range read by IsVersionCrossed and the closing steps.
QString StartVersion();
QString ReachedVersion();
void SetRunRange(const QString& startVersion, const QString& reachedVersion);
// True when VersionMajor(start) < major <= VersionMajor(reached), for majors
// 0 to 255; never for a higher major, nor while the range is unknown (empty).
bool IsVersionCrossed(int major);
// Stamps the version: with writeRow, stores it as SYS/SCHEMA_VERSION of table
// control (creating the row when it is missing); then writes the protocol line
// "Обновление базы данных до <version> версии ..." and makes it the reached version.
void SetSchemaVersion(const QString& version, bool writeRow);

// Copies the text with apostrophes doubled (or double quotes, with
// doubleQuotes), every line feed and carriage return turned into a blank, and,
// with collapseBlanks, every run of blanks made one blank.
QString QuoteSqlText(const QString& text, bool doubleQuotes, bool collapseBlanks);
// The text of a resource of the library: UTF-8 when it reads as UTF-8, else
// Windows-1251. Raises "Resource <name> not found" when there is none.
QString LoadScriptResource(const QString& name);
// The bytes of a resource of the library, unchanged; raises like LoadScriptResource.
QByteArray LoadResourceBytes(const QString& name);
// Writes the resource's bytes, unchanged, into column blobField of the row of
// table whose keyField equals keyValue, and, when nameField is not empty, the
// resource's name into nameField. Raises "Не найдена запись для вставки ресурса
// <name>" when no row has that key.
void LoadResourceToBlob(const QString& resourceName, const QString& table, const QString& blobField,
                        const QString& keyField, const QVariant& keyValue, const QString& nameField = {});
// LoadResourceToBlob with an integer key.
void LoadResourceToBlobByKey(const QString& resourceName, const QString& table, const QString& blobField,
                             const QString& keyField, int keyValue, const QString& nameField = {});

// Clears the list and fills it with the names of the base tables of the
// connection's database (every schema but the system ones).
void GetTableNames(const QSqlDatabase& connection, QStringList& list);
// True when GetTableNames lists the name, compared without regard to case.
bool TableInSchemaList(const QSqlDatabase& connection, const QString& name);

// The update protocol. A line is shown by the installed protocol sink (the
// protocol window of the program, a recorder in tests); without one it goes
// nowhere. Nothing of it goes to the program's log file.
using TUpdateTextSink = std::function<void(const QString&)>;
// Installs the sink (an empty function removes it) and returns the previous one.
TUpdateTextSink SetUpdateProtocolSink(TUpdateTextSink sink);
// Appends one line to the protocol.
void LogLine(const QString& text);

// How the protocol shows a line.
enum TProtocolLineKind { plkOrdinary, plkError, plkWarning };
// plkError for a line beginning "[Ошибка]" or "[error]", plkWarning for
// "[предупреждение]" or "[warning]" (any letter case), else plkOrdinary.
TProtocolLineKind ProtocolLineKind(const QString& line);

// Shows the text in the error box (OK button) through the core message service.
void ShowUpdateError(const QString& text);
