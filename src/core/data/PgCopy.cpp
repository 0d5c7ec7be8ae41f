#include "core/data/PgCopy.h"

#include "core/data/DU.h"
#include "core/data/PgConnection.h"
#include "core/data/SqlDataSet.h"
#include "core/data/SqlTrace.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>

#include <libpq-fe.h>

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

void AppendCopyField(QByteArray& line, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        line += "\\N";
        return;
    }
    QByteArray text;
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
        break;
    case QMetaType::QDate:
        text = value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        break;
    case QMetaType::QString: {
        const QString s = value.toString();
        if (s.isNull()) {
            line += "\\N";
            return;
        }
        text = s.toUtf8();
        break;
    }
    default:
        text = value.toString().toUtf8();
        break;
    }
    line.reserve(line.size() + text.size());
    for (const char c : text) {
        switch (c) {
        case '\\': line += "\\\\"; break;
        case '\t': line += "\\t"; break;
        case '\n': line += "\\n"; break;
        case '\r': line += "\\r"; break;
        default: line += c; break;
        }
    }
}
