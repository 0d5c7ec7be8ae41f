#include "core/data/PgCopy.h"

#include "core/data/DU.h"
#include "core/data/PgConnection.h"
#include "core/data/SqlDataSet.h"
#include "core/data/SqlTrace.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>

#include <libpq-fe.h>

#include <charconv>
#include <cstdio>
#include <memory>

namespace {

struct TCopyResultFree
{
    void operator()(PGresult* result) const { PQclear(result); }
};

[[noreturn]] void RaiseCopyError(const QSqlDatabase& connection, PGconn* conn, PGresult* result, const QString& sql)
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QSqlError error(QString(), QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)),
                          QSqlError::StatementError, QString::fromLatin1(state ? state : ""));
    SqlTraceExecuteComplete(connection, sql, error, nullptr);
    throw SqlErrorOf(error, sql);
}

} // namespace

void CopyPgRows(const QString& copySql, const QByteArray& rows)
{
    const QSqlDatabase& connection = ThreadDU().prior();
    ThreadDU().CheckThread();
    PGconn* conn = PgConnectionOf(connection);
    if (!conn)
        throw SqlErrorOf(connection, copySql);
    SqlTraceWillExecute(connection);
    const QByteArray text = copySql.toUtf8();
    std::unique_ptr<PGresult, TCopyResultFree> result(PQexec(conn, text.constData()));
    if (!result || PQresultStatus(result.get()) != PGRES_COPY_IN)
        RaiseCopyError(connection, conn, result.get(), copySql);
    result.reset();
    const bool sent = rows.isEmpty() || PQputCopyData(conn, rows.constData(), int(rows.size())) == 1;
    // Ending with an error text gives the copy up, and the server answers
    // with the failure the caller's transaction then carries.
    PQputCopyEnd(conn, sent ? nullptr : "the rows could not be sent");
    bool failed = !sent;
    std::unique_ptr<PGresult, TCopyResultFree> failure;
    while (PGresult* next = PQgetResult(conn)) {
        if (PQresultStatus(next) != PGRES_COMMAND_OK && !failure) {
            failure.reset(next);
            failed = true;
            continue;
        }
        PQclear(next);
    }
    if (failed)
        RaiseCopyError(connection, conn, failure.get(), copySql);
    SqlTraceExecuteComplete(connection, copySql, QSqlError(), nullptr);
}

namespace {

// One byte, with backslash, tab, line feed and carriage return escaped.
void AppendEscapedByte(QByteArray& line, char c)
{
    switch (c) {
    case '\\': line += "\\\\"; break;
    case '\t': line += "\\t"; break;
    case '\n': line += "\\n"; break;
    case '\r': line += "\\r"; break;
    default: line += c; break;
    }
}

void AppendEscapedBytes(QByteArray& line, QByteArrayView bytes)
{
    for (const char c : bytes)
        AppendEscapedByte(line, c);
}

// The text in UTF-8, escaped; its ASCII part (most of what a load sends) goes
// character by character without a copy of its own.
void AppendEscapedText(QByteArray& line, const QString& text)
{
    const QChar* chars = text.constData();
    const qsizetype size = text.size();
    qsizetype i = 0;
    for (; i < size && chars[i].unicode() < 0x80; ++i)
        AppendEscapedByte(line, char(chars[i].unicode()));
    if (i < size)
        AppendEscapedBytes(line, QStringView(text).mid(i).toUtf8());
}

// "yyyy-MM-dd" for a year of four digits, as QDate::toString writes it.
bool AppendPlainDate(QByteArray& line, const QDate& date)
{
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return false;
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year(), date.month(), date.day());
    line += text;
    return true;
}

} // namespace

void AppendCopyField(QByteArray& line, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        line += "\\N";
        return;
    }
    // The kinds a load sends most are written straight into the line.
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString& s = *static_cast<const QString*>(value.constData());
        if (s.isNull())
            line += "\\N";
        else
            AppendEscapedText(line, s);
        return;
    }
    case QMetaType::Int: {
        char text[16];
        const auto end = std::to_chars(text, text + sizeof text, *static_cast<const int*>(value.constData())).ptr;
        line.append(text, end - text);
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        const QTime time = dateTime.time();
        if (time.isValid() && AppendPlainDate(line, dateTime.date())) {
            char text[16];
            std::snprintf(text, sizeof text, " %02d:%02d:%02d", time.hour(), time.minute(), time.second());
            line += text;
            return;
        }
        break;
    }
    case QMetaType::QDate:
        if (AppendPlainDate(line, value.toDate()))
            return;
        break;
    default:
        break;
    }
    QByteArray text;
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
        break;
    case QMetaType::QDate:
        text = value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        break;
    default:
        text = value.toString().toUtf8();
        break;
    }
    AppendEscapedBytes(line, text);
}
