/*
 * Runs a statement through libpq with typed parameters and turns the outcome into one value or an
 * exception. The Qt connection of the thread's module gives the native handle, and the values are
 * laid out in parallel arrays indexed by parameter number. COPY batches in flight are waited for
 * before the handle is used, since a sender thread may still be working on it. Both outcomes are
 * reported to the SQL trace before the function returns or throws.
 */
#include "core/data/PgParamStatement.h"

#include "core/data/DU.h"
#include "core/data/PgConnection.h"
#include "core/data/PgCopy.h"
#include "core/data/SqlDataSet.h"
#include "core/data/SqlTrace.h"

#include <QSqlError>

#include <libpq-fe.h>

#include <memory>
#include <vector>

namespace {

constexpr Oid kByteaOid = 17;

// NULL as the driver binds it: no value, or a null text or byte array.
bool BindsAsNull(const QVariant& value)
{
    // In Qt 6 QVariant::isNull does not ask the contained value, so a null QString or QByteArray
    // needs its own test below. An empty but non-null one is bound as an empty value.
    if (!value.isValid() || value.isNull())
        return true;
    if (value.typeId() == QMetaType::QString)
        return value.toString().isNull();
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray().isNull();
    return false;
}

// Lets unique_ptr release the result on every way out, the throw included.
struct TResultFree
{
    void operator()(PGresult* result) const { PQclear(result); }
};

} // namespace

QVariant ExecPgStatement(const QString& sql, const QVariantList& values)
{
    const QSqlDatabase& connection = ThreadDU().prior();
    ThreadDU().CheckThread();
    PGconn* conn = PgConnectionOf(connection);
    if (!conn)
        throw SqlErrorOf(connection, sql);
    const int count = int(values.size());
    // Owns the bytes that data points into. It is sized once and must outlive PQexecParams, so a
    // buffer must not be changed after its pointer is taken.
    std::vector<QByteArray> texts(static_cast<size_t>(count));
    std::vector<const char*> data(size_t(count), nullptr);
    std::vector<int> lengths(size_t(count), 0);
    std::vector<int> formats(size_t(count), 0);
    // Type 0 leaves the server to infer the parameter's type from the statement, and format 0
    // means text.
    std::vector<Oid> types(size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        const QVariant& value = values.at(i);
        // The defaults already describe NULL: a null data pointer is how libpq is told of it.
        if (BindsAsNull(value))
            continue;
        if (value.typeId() == QMetaType::QByteArray) {
            texts[size_t(i)] = value.toByteArray();
            formats[size_t(i)] = 1;
            types[size_t(i)] = kByteaOid;
        } else {
            texts[size_t(i)] = value.toString().toUtf8();
        }
        data[size_t(i)] = texts[size_t(i)].constData();
        lengths[size_t(i)] = int(texts[size_t(i)].size());
    }
    AwaitPgCopyInFlight();
    SqlTraceWillExecute(connection);
    const QByteArray text = sql.toUtf8();
    const std::unique_ptr<PGresult, TResultFree> result(
        PQexecParams(conn, text.constData(), count, types.data(), data.data(), lengths.data(), formats.data(), 0));
    // PQexecParams can give no result at all, for instance when memory runs out. That counts as a
    // fatal error, and the message then comes from the connection.
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
        const QSqlError error(QString(),
                              QString::fromUtf8(result ? PQresultErrorMessage(result.get()) : PQerrorMessage(conn)),
                              QSqlError::StatementError, QString::fromLatin1(state ? state : ""));
        SqlTraceExecuteComplete(connection, sql, error, nullptr);
        throw SqlErrorOf(error, sql);
    }
    SqlTraceExecuteComplete(connection, sql, QSqlError(), nullptr);
    if (status != PGRES_TUPLES_OK || PQntuples(result.get()) == 0 || PQnfields(result.get()) == 0
        || PQgetisnull(result.get(), 0, 0))
        return {};
    // Copied into a QString while the result still owns the buffer.
    return QString::fromUtf8(PQgetvalue(result.get(), 0, 0), PQgetlength(result.get(), 0, 0));
}
