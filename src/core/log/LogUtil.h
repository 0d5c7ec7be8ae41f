#pragma once

#include "core/log/ZeltLogUtil.h"

#include <QDateTime>
#include <QPair>

// The SQL log: one per thread, where the dataset wrappers record the statements they run.
//
// How the dataset layer traces a statement on the calling thread's log:
//   before it runs   LogSqlStatement(...) (or LogSqlProcCall(...) for a procedure call),
//                    remembering start = Clock::now();
//   when it is done  LogSqlCompleted(rows, start) or LogSqlCompletedEx(..., start, ...);
//   when it fails    GetSqlLog()->LogException(queryName, e).
// The log needs a file name before the first line (GetSqlLog()->SetFileName(...)); writing
// without one throws "Не указано имя лог-файла".

// A log file like the program log's TLogFile, but its lines keep their trailing blanks,
// its header has no operating-system line, and it truncates itself by keeping a share of
// its end (PercentsPreservedWhenTruncate) instead of zipping itself.
class TSqlLogFile : public TLogFile
{
public:
    TSqlLogFile() = default;
    ~TSqlLogFile() override;
    void LogStr(const QString& text) override;

protected:
    QStringList HeaderLines() const override;
    void TruncateLog(int sizeKb, int percent) override;
};

// The calling thread's SQL log, created on first call without a file name.
TSqlLogFile* GetSqlLog();
// Frees the calling thread's SQL log.
void FreeSqlLog();

// The process-wide switch of the Log* routines below (on from start-up).
bool SqlLogEnabled();
void SetSqlLogEnabled(bool enabled);

// Which parameters a listing shows.
enum TSqlParamFilter { pfAll = 0, pfInput = 1, pfOutput = 2 };

// A macro of a statement: its name and value.
using TSqlMacro = QPair<QString, QString>;

// Lists the parameters under the heading "[Input |Output ]Params(Name, ParamType, DataType): Value",
// one "^-^n. (name, paramType, dataType): value" line each, numbered by their place in the list;
// NULL values as "[NULL Blob]" (BLOB types) or "Null", other BLOB values as "[Blob]".
// pfInput skips output and result parameters, pfOutput input and result ones; nothing (not even
// the heading) when no parameter is listed.
void LogSqlParams(const QList<TLogParam>& params, TSqlParamFilter filter = pfAll);
// A statement about to run: an empty line, "<title>, Query Name = <name>" (", Query Schema = "
// and the schema in double quotes when there is one), its parameters, its macros and its SQL lines.
void LogSqlStatement(const QString& name, const QString& title, const QString& schema,
                     const QList<TLogParam>& params, const QList<TSqlMacro>& macros, const QString& sql,
                     TSqlParamFilter filter = pfAll);
// A procedure call about to run: as LogSqlStatement, with the parameters given as
// name, value, name, value ... and listed after "Params:".
void LogSqlProcCall(const QString& name, const QString& title, const QString& schema,
                    const QVariantList& namesAndValues, const QString& sql);
// "--> Completed in: hh:nn:ss.zzz, rows affected: <rows>".
void LogSqlCompleted(int rows, const QDateTime& start);
// "--> [*** LONG QUERY *** ]Completed in: hh:nn:ss.zzz, rows <counts>": the counts above 0 of
// "Affected", "Current", "Fetch" (the fetched row), "FetchCount", or "Count: 0"; the mark when
// more than 5 seconds passed since start.
void LogSqlCompletedEx(int affected, int current, int fetchCount, const QDateTime& start, int fetchedRow);
