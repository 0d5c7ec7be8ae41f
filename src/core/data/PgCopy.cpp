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
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

struct TCopyResultFree
{
    void operator()(PGresult* result) const { PQclear(result); }
};

QSqlError CopyErrorOf(PGconn* conn, PGresult* result)
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return QSqlError(QString(), QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)),
                     QSqlError::StatementError, QString::fromLatin1(state ? state : ""));
}

// Runs one COPY on the connection and answers its failure (NoError when the
// rows went in). Neither traces nor raises, so that the sending thread can
// run it too.
QSqlError RunCopy(PGconn* conn, const QString& copySql, const QByteArray& rows)
{
    const QByteArray text = copySql.toUtf8();
    std::unique_ptr<PGresult, TCopyResultFree> result(PQexec(conn, text.constData()));
    if (!result || PQresultStatus(result.get()) != PGRES_COPY_IN) {
        const QSqlError error = CopyErrorOf(conn, result.get());
        // A statement refused before the copy began leaves nothing to read;
        // one that did begin is drained below.
        result.reset();
        while (PGresult* next = PQgetResult(conn))
            PQclear(next);
        return error;
    }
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
    return failed ? CopyErrorOf(conn, failure.get()) : QSqlError();
}

PGconn* ConnectionForCopy(const QString& sql)
{
    const QSqlDatabase& connection = ThreadDU().prior();
    ThreadDU().CheckThread();
    PGconn* conn = PgConnectionOf(connection);
    if (!conn)
        throw SqlErrorOf(connection, sql);
    return conn;
}

} // namespace

void CopyPgRows(const QString& copySql, const QByteArray& rows)
{
    AwaitPgCopyInFlight();
    PGconn* conn = ConnectionForCopy(copySql);
    const QSqlDatabase& connection = ThreadDU().prior();
    SqlTraceWillExecute(connection);
    const QSqlError error = RunCopy(conn, copySql, rows);
    SqlTraceExecuteComplete(connection, copySql, error, nullptr);
    if (error.type() != QSqlError::NoError)
        throw SqlErrorOf(error, copySql);
}

struct TPgCopySender::TState
{
    PGconn* conn = nullptr;
    QSqlDatabase connection;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    // Shared with the sending thread, under the mutex.
    std::vector<TBatch> work;
    bool busy = false;
    bool stopping = false;
    size_t done = 0;     // of the batches in flight, those that went in
    QSqlError refusal;   // the one refused, if any
    // The calling thread's own.
    std::vector<QString> inFlight; // the statements sent, for the trace
    QSqlError failure;             // kept until raised
    QString failedSql;
    TPgCopySender* before = nullptr; // the thread's sender this one stands in front of

    void Run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stopping || busy; });
            if (!busy)
                return;
            const std::vector<TBatch> batches = std::move(work);
            work.clear();
            lock.unlock();
            size_t went = 0;
            QSqlError error;
            for (const TBatch& batch : batches) {
                error = RunCopy(conn, batch.copySql, batch.rows);
                if (error.type() != QSqlError::NoError)
                    break;
                ++went;
            }
            lock.lock();
            done = went;
            refusal = error;
            busy = false;
            changed.notify_all();
        }
    }

    // Waits until nothing is in flight and traces what went; a refusal is
    // kept for RaiseKept.
    void Settle()
    {
        size_t went = 0;
        QSqlError error;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return !busy; });
            went = done;
            error = refusal;
            done = 0;
            refusal = QSqlError();
        }
        for (size_t i = 0; i < inFlight.size() && i < went; ++i)
            SqlTraceExecuteComplete(connection, inFlight[i], QSqlError(), nullptr);
        if (error.type() != QSqlError::NoError && went < inFlight.size()) {
            SqlTraceExecuteComplete(connection, inFlight[went], error, nullptr);
            if (failure.type() == QSqlError::NoError) {
                failure = error;
                failedSql = inFlight[went];
            }
        }
        inFlight.clear();
    }

    void RaiseKept()
    {
        Settle();
        if (failure.type() == QSqlError::NoError)
            return;
        const QSqlError error = failure;
        failure = QSqlError();
        throw SqlErrorOf(error, failedSql);
    }
};

namespace {

thread_local TPgCopySender* t_sender = nullptr;

} // namespace

TPgCopySender::TPgCopySender() : d(std::make_unique<TState>())
{
    d->conn = ConnectionForCopy(QStringLiteral("copy"));
    d->connection = ThreadDU().prior();
    d->before = t_sender;
    t_sender = this;
    d->thread = std::thread([state = d.get()] { state->Run(); });
}

TPgCopySender::~TPgCopySender()
{
    d->Settle();
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->changed.notify_all();
    d->thread.join();
    t_sender = d->before;
}

void TPgCopySender::Send(std::vector<TBatch> batches)
{
    d->RaiseKept();
    if (batches.empty())
        return;
    SqlTraceWillExecute(d->connection);
    for (const TBatch& batch : batches)
        d->inFlight.push_back(batch.copySql);
    {
        std::lock_guard lock(d->mutex);
        d->work = std::move(batches);
        d->busy = true;
    }
    d->changed.notify_all();
}

void TPgCopySender::Wait()
{
    d->RaiseKept();
}

void AwaitPgCopyInFlight(bool raise)
{
    if (!t_sender)
        return;
    if (raise)
        t_sender->d->RaiseKept();
    else
        t_sender->d->Settle();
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
