/*
 * Writes SQL statements, their parameters and their timings to a log owned by the calling thread,
 * and cuts that log when it is truncated. The logging routines first test a process-wide switch,
 * then fetch the thread's log through GetSqlLog, which creates it on demand. A statement is
 * written as a head, a parameter listing and its SQL lines; the completion routines later measure
 * the time from the start the caller remembered.
 */
#include "core/log/LogUtil.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/text/FormatText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <memory>

namespace {

// Each thread owns its log, so the pointer needs no mutex; a log still present when the thread
// ends is destroyed then.
thread_local std::unique_ptr<TSqlLogFile> threadSqlLog;
std::atomic<bool> sqlLogEnabled{true};

const QLatin1String kTruncatedMark("Truncated...\r\n");

bool isBlobType(int fieldType)
{
    return fieldType == 15 || fieldType == 30 || fieldType == 31;
}

// The field-type code that a value of a procedure call stands for.
int fieldTypeOfValue(const QVariant& value)
{
    // An invalid or null variant gives 0 whatever type it carries, so the switch sees only
    // variants that hold a value.
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::QString: return 24;                                  // ftWideString
    case QMetaType::Bool: return 5;                                      // ftBoolean
    case QMetaType::Short: case QMetaType::SChar: case QMetaType::Char:
    case QMetaType::UChar: return 2;                                     // ftSmallint
    case QMetaType::UShort: return 4;                                    // ftWord
    case QMetaType::Int: return 3;                                       // ftInteger
    case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Long: case QMetaType::ULong: return 25;              // ftLargeInt
    case QMetaType::Double: case QMetaType::Float: return 6;             // ftFloat
    case QMetaType::QDate: return 9;                                     // ftDate
    case QMetaType::QTime: return 10;                                    // ftTime
    case QMetaType::QDateTime: return 11;                                // ftDateTime
    case QMetaType::QByteArray: return 15;                               // ftBlob
    default:
        // The type is recognised by its registered name; qstrcmp also accepts a null name.
        return qstrcmp(value.metaType().name(), "TBcd") == 0 ? 8 : 0;    // ftBCD
    }
}

// The text as lines: CR LF, LF and CR each end a line; a final break adds no empty line.
QStringList sqlLines(const QString& sql)
{
    if (sql.isEmpty())
        return {};
    // CR LF stands first in the alternation so that the pair counts as one break, not two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = sql.split(breaks);
    // Just one final break is dropped: "a\n\n" gives "a" and an empty line, and a lone "\n" still
    // gives one empty line.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void logStatementHead(TSqlLogFile* log, const QString& name, const QString& title, const QString& schema)
{
    log->LogStr(QString());
    QString head = title + (name.isEmpty() ? QStringLiteral(", Query Name = (no Name)")
                                           : QStringLiteral(", Query Name = ") + name);
    if (!schema.isEmpty())
        head += QStringLiteral(", Query Schema = \"") + schema + QLatin1Char('"');
    log->LogStr(head);
}

QString elapsedText(const QDateTime& start, qint64* elapsedMs = nullptr)
{
    // A clock set back during the statement gives 0 instead of a negative time.
    const qint64 ms = qMax<qint64>(0, start.msecsTo(Clock::now()));
    if (elapsedMs)
        *elapsedMs = ms;
    // QTime holds less than one day, so the text wraps: 25 hours show as 01:00:00.000. The count
    // passed out through elapsedMs is not wrapped.
    return QTime::fromMSecsSinceStartOfDay(int(ms % (24LL * 3600 * 1000))).toString(QStringLiteral("hh:mm:ss.zzz"));
}

} // namespace

TSqlLogFile::~TSqlLogFile()
{
    // An exception that left the destructor would end the program.
    try {
        Close();
    } catch (...) {
        // A log that cannot write its footer any more is closed all the same.
    }
}

void TSqlLogFile::LogStr(const QString& text)
{
    WriteLine(text, false);
}

QStringList TSqlLogFile::HeaderLines() const
{
    // The program log's header without its operating-system line.
    QStringList lines = TLogFile::HeaderLines();
    // The line is found by its place, third from the end, so this index must change together with
    // the tail of the header built by TLogFile.
    lines.removeAt(lines.size() - 3);
    return lines;
}

void TSqlLogFile::TruncateLog(int sizeKb, int percent)
{
    // Handing a dated copy of the log to an outside archiver is left out: no configuration
    // of the system turns compression on for an SQL log, and the system runs no outside
    // archiver. The log always truncates by the share it keeps.
    const QFileInfo info(FileName());
    // The name is split at its last dot so that the stamp goes before the extension: sql.log
    // becomes sql, the stamp, then .log.
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);

    if (percent == 100) {
        // The whole log is kept in a dated copy beside it; a copy made in the same second
        // gets a number rather than replacing the earlier one.
        const QString stamp = Clock::now().toString(QStringLiteral("_dd-MM-yyyy_hh-mm-ss"));
        QString copy = info.absoluteDir().filePath(base + stamp + extension);
        for (int n = 1; QFileInfo::exists(copy); ++n)
            copy = info.absoluteDir().filePath(base + stamp + QLatin1Char('_') + QString::number(n) + extension);
        // The log is emptied only after the copy succeeded; a failed copy throws with the log's
        // contents untouched.
        if (!QFile::copy(info.absoluteFilePath(), copy))
            throw Exception(QStringLiteral("Cannot create file \"%1\"").arg(copy));
        EmptyLog();
        SetBookmarkPosition(0);
        return;
    }

    // The share is taken of sizeKb, not of the file's present size, and is rounded down per
    // kilobyte first: 30 percent gives 30720 / 100 = 307 bytes, so 1000 KB keep 307000 bytes.
    const quint64 keep = quint64((quint32(percent) * 1024u) / 100u) * quint64(quint32(sizeKb));
    if (keep == 0) {
        EmptyLog();
        SetBookmarkPosition(0);
        return;
    }
    const qint64 size = FileSize();
    if (quint64(size) <= keep)
        return; // nothing to cut
    qint64 from = size - qint64(keep);
    QByteArray tail = ReadBytes(from, size - from);
    // The cut may fall inside a line, but never inside a character.
    qsizetype skip = 0;
    // In UTF-8 the bytes of a character after its first have the form 10xxxxxx. Skipping them at
    // the front moves the cut to the start of the next character.
    while (skip < tail.size() && (uchar(tail.at(skip)) & 0xC0) == 0x80)
        ++skip;
    tail.remove(0, skip);
    from += skip;
    // Read before the file is rewritten, because the new position is worked out from the old one.
    // With from = 700 and the 14-byte mark, a bookmark at 800 moves to 114, while one at 650 lay
    // in the removed part and becomes 0.
    const qint64 bookmark = Bookmark();
    EmptyLog();
    AppendRaw(QByteArray(kTruncatedMark.data(), kTruncatedMark.size()) + tail);
    // The bookmark keeps pointing at the same line when that line was kept.
    SetBookmarkPosition(bookmark >= from ? bookmark - from + kTruncatedMark.size() : 0);
}

TSqlLogFile* GetSqlLog()
{
    if (!threadSqlLog)
        threadSqlLog = std::make_unique<TSqlLogFile>();
    return threadSqlLog.get();
}

// Pointers obtained earlier from GetSqlLog on this thread dangle after this call. The next
// GetSqlLog makes a new log, which needs its file name set again.
void FreeSqlLog()
{
    threadSqlLog.reset();
}

bool SqlLogEnabled()
{
    // Relaxed order is enough because the flag guards no other data; a thread may notice a change
    // slightly late.
    return sqlLogEnabled.load(std::memory_order_relaxed);
}

void SetSqlLogEnabled(bool enabled)
{
    sqlLogEnabled.store(enabled, std::memory_order_relaxed);
}

void LogSqlParams(const QList<TLogParam>& params, TSqlParamFilter filter)
{
    if (params.isEmpty() || !SqlLogEnabled())
        return;
    TSqlLogFile* log = GetSqlLog();
    static const char* const prefixes[] = {"", "Input ", "Output "};
    // The heading waits for the first parameter that passes the filter, so a list filtered down to
    // nothing writes nothing.
    bool headed = false;
    for (qsizetype i = 0; i < params.size(); ++i) {
        const TLogParam& p = params[i];
        // Type 1 is input, 2 output and 4 result here; other codes pass both filters.
        if (filter == pfInput && (p.paramType == 2 || p.paramType == 4))
            continue;
        if (filter == pfOutput && (p.paramType == 1 || p.paramType == 4))
            continue;
        if (!headed) {
            // The filter's value indexes prefixes, so the array must keep the order of
            // TSqlParamFilter.
            log->LogStr(QLatin1String(prefixes[filter]) + QStringLiteral("Params(Name, ParamType, DataType): Value"));
            headed = true;
        }
        QString value;
        if (p.value.isNull())
            value = isBlobType(p.dataType) ? QStringLiteral("[NULL Blob]") : QStringLiteral("Null");
        else if (isBlobType(p.dataType))
            value = QStringLiteral("[Blob]");
        else
            value = LogValueText(p.value);
        // The number is the place in the full list: for input, output, input, pfInput prints 1 and
        // 3.
        log->LogStrFmt(QStringLiteral("^-^%d. (%s, %s, %s): %s"),
                       {int(i + 1), p.name, TLogFile::GetParamType(p.paramType), TLogFile::GetDataType(p.dataType),
                        value});
    }
}

void LogSqlStatement(const QString& name, const QString& title, const QString& schema,
                     const QList<TLogParam>& params, const QList<TSqlMacro>& macros, const QString& sql,
                     TSqlParamFilter filter)
{
    if (!SqlLogEnabled())
        return;
    TSqlLogFile* log = GetSqlLog();
    logStatementHead(log, name, title, schema);
    LogSqlParams(params, filter);
    if (!macros.isEmpty()) {
        log->LogStr(QStringLiteral("Macros( Name ): Value"));
        for (qsizetype i = 0; i < macros.size(); ++i) {
            const QString value = macros[i].second.isEmpty() ? QStringLiteral("null") : macros[i].second;
            log->LogStrFmt(QStringLiteral("^-^%d. ( %s ): %s"), {int(i + 1), macros[i].first, value});
        }
    }
    log->LogStrings(sqlLines(sql), false);
}

void LogSqlProcCall(const QString& name, const QString& title, const QString& schema,
                    const QVariantList& namesAndValues, const QString& sql)
{
    if (!SqlLogEnabled())
        return;
    TSqlLogFile* log = GetSqlLog();
    logStatementHead(log, name, title, schema);
    if (namesAndValues.size() >= 2) {
        log->LogStr(QStringLiteral("Params:"));
        // Steps over pairs; a last name without a value is left out.
        for (qsizetype i = 0; i + 1 < namesAndValues.size(); i += 2) {
            const QVariant& value = namesAndValues[i + 1];
            QString text = LogValueText(value);
            if (text.isEmpty())
                text = QStringLiteral("null");
            // The pairs carry no direction, so type 0 is passed for each. The pair at index 4 is
            // numbered 4 / 2 + 1 = 3.
            log->LogStrFmt(QStringLiteral("^-^%d. Name: %s, ParamType: %s, DataType: %s, Value: %s"),
                           {int(i / 2 + 1), namesAndValues[i].toString(), TLogFile::GetParamType(0),
                            TLogFile::GetDataType(fieldTypeOfValue(value)), text});
        }
    }
    log->LogStrings(sqlLines(sql), false);
}

void LogSqlCompleted(int rows, const QDateTime& start)
{
    if (!SqlLogEnabled())
        return;
    GetSqlLog()->LogStrFmt(QStringLiteral("--> Completed in: %s, rows affected: %d"), {elapsedText(start), rows});
}

// Counts of 0 or below are left out: affected 3 and fetchCount 50, with the others 0, end the line
// with "rows Affected: 3, FetchCount: 50".
void LogSqlCompletedEx(int affected, int current, int fetchCount, const QDateTime& start, int fetchedRow)
{
    if (!SqlLogEnabled())
        return;
    QStringList counts;
    if (affected > 0)
        counts << QStringLiteral("Affected: ") + QString::number(affected);
    if (current > 0)
        counts << QStringLiteral("Current: ") + QString::number(current);
    if (fetchedRow > 0)
        counts << QStringLiteral("Fetch: ") + QString::number(fetchedRow);
    if (fetchCount > 0)
        counts << QStringLiteral("FetchCount: ") + QString::number(fetchCount);
    const QString countText = counts.isEmpty() ? QStringLiteral("Count: 0") : counts.join(QStringLiteral(", "));
    qint64 ms = 0;
    // This call also fills ms, so it must come before the test for a long query; exactly 5000 ms
    // gets no mark.
    const QString elapsed = elapsedText(start, &ms);
    const QString mark = ms > 5000 ? QStringLiteral("*** LONG QUERY *** ") : QString();
    GetSqlLog()->LogStr(QStringLiteral("--> ") + mark + QStringLiteral("Completed in: ") + elapsed
                        + QStringLiteral(", rows ") + countText);
}
