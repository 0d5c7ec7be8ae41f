#include "updatelib/UpdateContext.h"

#include "core/text/CodePages.h"
#include "core/text/FormatText.h"
#include "core/MsgDialogs.h"
#include "core/text/VersionUtils.h"
#include "updatelib/ScriptBatches.h"
#include "updatelib/SqlNames.h"
#include "updatelib/ZeltSSUtils.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>

#include "core/data/PgConnection.h"

#include <libpq-fe.h>

#include <memory>
#include <optional>

// The library's resources live in a static library: the linker keeps them only
// when something calls their initialiser, which must be named from the global
// namespace.
static void initUpdateResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(updatelib);
        return true;
    }();
    (void)done;
}

namespace {

const char kSavepoint[] = "zelt_update_statement";

struct PgResultDeleter
{
    void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

struct Failure
{
    QString sqlState;
    QString text;
};
using MaybeFailure = std::optional<Failure>;

struct Context
{
    bool active = false;
    QSqlDatabase db;
    PGconn* conn = nullptr;
    std::unique_ptr<QSqlQuery> query;
    TDBSupport dbSupport = dbsSQLServer;
    QString startVersion;
    QString reachedVersion;
    TUpdateTextSink protocol;
};

// Never destroyed: a run may still be open when the process ends.
Context& ctx()
{
    static Context* c = new Context;
    return *c;
}

Context& activeCtx()
{
    Context& c = ctx();
    if (!c.active)
        throw EAssertionFailed(QStringLiteral("Контекст обновления не открыт."));
    return c;
}

Failure failureOf(PGconn* conn, const PGresult* r)
{
    Failure f;
    if (r) {
        f.sqlState = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_SQLSTATE));
        f.text = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    }
    if (f.text.isEmpty())
        f.text = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    return f;
}

Failure failureOf(const QSqlError& e)
{
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    return {e.nativeErrorCode(), text};
}

// Brings a connection left in a copy state back to idle; the runner does not
// carry data in or out with COPY.
void endCopy(PGconn* conn, ExecStatusType status)
{
    if (status == PGRES_COPY_IN)
        PQputCopyEnd(conn, "COPY is not supported here");
    if (status == PGRES_COPY_OUT) {
        char* buffer = nullptr;
        while (PQgetCopyData(conn, &buffer, 0) > 0)
            PQfreemem(buffer);
    }
    while (PGresult* r = PQgetResult(conn))
        PQclear(r);
}

bool succeeded(ExecStatusType status)
{
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY;
}

// Runs a text on the connection with libpq, which, unlike the Qt driver,
// reports the failure of any statement of a multi-statement text.
MaybeFailure execRaw(PGconn* conn, const QByteArray& sql, PgResult* keep = nullptr)
{
    PgResult r(PQexec(conn, sql.constData()));
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT) {
        endCopy(conn, status);
        return Failure{QString(), QStringLiteral("COPY is not supported here")};
    }
    if (!succeeded(status))
        return failureOf(conn, r.get());
    if (keep)
        *keep = std::move(r);
    return std::nullopt;
}

bool inTransaction(PGconn* conn)
{
    const PGTransactionStatusType s = PQtransactionStatus(conn);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

// Runs one statement so that, inside a transaction, its failure undoes exactly
// that statement and leaves the transaction usable.
template <class Run>
MaybeFailure guarded(PGconn* conn, Run run)
{
    const bool inTx = PQtransactionStatus(conn) == PQTRANS_INTRANS;
    if (inTx) {
        if (MaybeFailure f = execRaw(conn, QByteArray("SAVEPOINT ") + kSavepoint))
            return f;
    }
    MaybeFailure failure = run();
    if (inTx && inTransaction(conn)) {
        QByteArray end;
        if (failure)
            end = QByteArray("ROLLBACK TO SAVEPOINT ") + kSavepoint + "; ";
        end += QByteArray("RELEASE SAVEPOINT ") + kSavepoint;
        MaybeFailure f = execRaw(conn, end);
        if (f && !failure)
            failure = f;
    }
    return failure;
}

MaybeFailure execGuarded(PGconn* conn, const QString& sql, PgResult* keep = nullptr)
{
    return guarded(conn, [&] { return execRaw(conn, sql.toUtf8(), keep); });
}

QString statementErrorText(const QString& sql, const QString& error)
{
    return QStringLiteral("SQL statement: \r%1\rError info: \r%2").arg(sql, error);
}

[[noreturn]] void raiseStatementError(const QString& sql, const Failure& f)
{
    throw EUpdateSqlError(statementErrorText(sql, f.text), f.sqlState);
}

[[noreturn]] void raise(const Failure& f)
{
    throw EUpdateSqlError(f.text, f.sqlState);
}

bool isDuplicateKey(const QString& state)
{
    return state == QLatin1String("23505");
}

bool isObjectExists(const QString& state)
{
    static const char* const states[] = {
        "42P07", // relation (table, view, index, sequence)
        "42710", // constraint, trigger, type and other objects
        "42701", // column
        "42P06", // schema
        "42723", // function or procedure
    };
    for (const char* s : states)
        if (state == QLatin1String(s))
            return true;
    return false;
}

QString resourcePath(const QString& name)
{
    initUpdateResources();
    const QString path = QStringLiteral(":/kestrin/") + name;
    if (QFile::exists(path))
        return path;
    const QString upper = QStringLiteral(":/kestrin/") + name.toUpper();
    if (QFile::exists(upper))
        return upper;
    return QString();
}

} // namespace

EUpdateSqlError::EUpdateSqlError(QString message, QString sqlState)
    : Exception(std::move(message))
    , m_sqlState(std::move(sqlState))
{
}

void InitUpdateContext(const QSqlDatabase& connection)
{
    DoneUpdateContext();
    if (!connection.isValid() || !connection.isOpen())
        throw Exception(QStringLiteral("Нет открытого соединения с базой данных."));
    PGconn* conn = PgConnectionOf(connection);
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        throw Exception(QStringLiteral("Обновление базы данных требует открытого соединения с PostgreSQL."));
    if (PQtransactionStatus(conn) != PQTRANS_IDLE)
        throw Exception(QStringLiteral("Соединение для обновления базы данных передано с открытой транзакцией."));
    RequireStandardConformingStrings(connection);
    // Both catalogs are read afresh for every run; one that cannot be read ends the run here.
    CreateUpdateCatalogs();
    Context& c = ctx();
    c.db = connection;
    c.conn = conn;
    c.query = std::make_unique<QSqlQuery>(connection);
    c.dbSupport = dbsSQLServer;
    c.startVersion.clear();
    c.reachedVersion.clear();
    c.active = true;
}

void DoneUpdateContext()
{
    Context& c = ctx();
    if (c.query)
        c.query->finish();
    c.query.reset();
    c.db = QSqlDatabase();
    c.conn = nullptr;
    c.startVersion.clear();
    c.reachedVersion.clear();
    c.active = false;
    FreeUpdateCatalogs();
}

bool UpdateContextActive()
{
    return ctx().active;
}

TDBSupport UpdateDBSupport()
{
    return activeCtx().dbSupport;
}

void BeginUpdateTransaction()
{
    Context& c = activeCtx();
    if (MaybeFailure f = execRaw(c.conn, "BEGIN"))
        raiseStatementError(QStringLiteral("BEGIN"), *f);
}

void CommitUpdateTransaction()
{
    Context& c = activeCtx();
    PgResult r;
    if (MaybeFailure f = execRaw(c.conn, "COMMIT", &r))
        raiseStatementError(QStringLiteral("COMMIT"), *f);
    // A transaction that a failed statement aborted ends in ROLLBACK, not in an error.
    if (qstrcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0)
        raiseStatementError(QStringLiteral("COMMIT"),
                            {QStringLiteral("25P02"), QStringLiteral("Транзакция прервана ошибкой и отменена сервером.")});
}

void RollbackUpdateTransaction()
{
    Context& c = activeCtx();
    if (inTransaction(c.conn))
        execRaw(c.conn, "ROLLBACK");
}

bool InUpdateTransaction()
{
    return inTransaction(activeCtx().conn);
}

void ExecuteStatement(const QString& sql)
{
    Context& c = activeCtx();
    c.query->finish();
    if (MaybeFailure f = execGuarded(c.conn, sql))
        raiseStatementError(sql, *f);
}

void ExecuteStatementFmt(const QString& format, const QVariantList& args)
{
    ExecuteStatement(FormatText(format, args));
}

void ExecuteInsertOrUpdate(const QString& insertSql, const QString& updateSql)
{
    Context& c = activeCtx();
    c.query->finish();
    MaybeFailure f = execGuarded(c.conn, insertSql);
    if (!f)
        return;
    if (!isDuplicateKey(f->sqlState))
        raise(*f);
    if (updateSql.isEmpty())
        return;
    if (MaybeFailure u = execGuarded(c.conn, updateSql))
        raise(*u);
}

void ExecuteInsertOrUpdateFmt(const QString& insertFormat, const QVariantList& insertArgs,
                              const QString& updateFormat, const QVariantList& updateArgs)
{
    const QString insertSql = FormatText(insertFormat, insertArgs);
    const QString updateSql = updateFormat.isEmpty() ? QString() : FormatText(updateFormat, updateArgs);
    ExecuteInsertOrUpdate(insertSql, updateSql);
}

void ExecuteInsertOrUpdateSameArgs(const QString& insertFormat, const QString& updateFormat,
                                   const QVariantList& args)
{
    ExecuteInsertOrUpdateFmt(insertFormat, args, updateFormat, args);
}

void ExecuteIfNotExists(const QString& ddl)
{
    Context& c = activeCtx();
    const QStringList words = ddl.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() >= 3 && words.at(0).compare(QLatin1String("create"), Qt::CaseInsensitive) == 0
        && words.at(1).compare(QLatin1String("table"), Qt::CaseInsensitive) == 0
        && TableInSchemaList(c.db, words.at(2)))
        return;
    c.query->finish();
    MaybeFailure f = execGuarded(c.conn, ddl);
    if (f && !isObjectExists(f->sqlState))
        raise(*f);
}

void ExecuteIfNotExistsFmt(const QString& format, const QVariantList& args)
{
    ExecuteIfNotExists(FormatText(format, args));
}

void ExecuteScript(const QString& script)
{
    ForEachScriptBatch(script, [](const QString& batch) { ExecuteStatement(batch); });
}

QSqlQuery& UpdateQuery()
{
    return *activeCtx().query;
}

QSqlQuery& OpenQuery(const QString& sql)
{
    Context& c = activeCtx();
    QSqlQuery& q = *c.query;
    q.finish();
    MaybeFailure f = guarded(c.conn, [&]() -> MaybeFailure {
        if (q.exec(sql))
            return std::nullopt;
        return failureOf(q.lastError());
    });
    if (f) {
        q.finish();
        raise(*f);
    }
    return q;
}

QSqlQuery& OpenQueryFmt(const QString& format, const QVariantList& args)
{
    return OpenQuery(FormatText(format, args));
}

void CloseQuery()
{
    activeCtx().query->finish();
}

QString StartVersion()
{
    return ctx().startVersion;
}

QString ReachedVersion()
{
    return ctx().reachedVersion;
}

void SetRunRange(const QString& startVersion, const QString& reachedVersion)
{
    Context& c = activeCtx();
    c.startVersion = startVersion;
    c.reachedVersion = reachedVersion;
}

bool IsVersionCrossed(int major)
{
    const Context& c = ctx();
    if (major < 0 || major > 255 || c.startVersion.isEmpty() || c.reachedVersion.isEmpty())
        return false;
    return VersionMajor(c.startVersion) < major && major <= VersionMajor(c.reachedVersion);
}

void SetSchemaVersion(const QString& version, bool writeRow)
{
    Context& c = activeCtx();
    if (writeRow)
        ExecuteStatement(QStringLiteral("insert into control (systemid, varname, VarValue) values ('SYS', 'SCHEMA_VERSION', %1) "
                                        "on conflict (systemid, varname) do update set VarValue = excluded.VarValue")
                             .arg(SqlLiteral(version)));
    LogLine(QStringLiteral("Обновление базы данных до %1 версии ...").arg(version));
    c.reachedVersion = version;
}

QString QuoteSqlText(const QString& text, bool doubleQuotes, bool collapseBlanks)
{
    const QChar quote = doubleQuotes ? QLatin1Char('"') : QLatin1Char('\'');
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar ch : text) {
        if (ch == quote)
            out += ch;
        if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r'))
            out += QLatin1Char(' ');
        else
            out += ch;
    }
    if (!collapseBlanks)
        return out;
    QString collapsed;
    collapsed.reserve(out.size());
    for (const QChar ch : out) {
        if (ch == QLatin1Char(' ') && collapsed.endsWith(QLatin1Char(' ')))
            continue;
        collapsed += ch;
    }
    return collapsed;
}

QByteArray LoadResourceBytes(const QString& name)
{
    const QString path = resourcePath(name);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Resource %1 not found").arg(name));
    return file.readAll();
}

QString LoadScriptResource(const QString& name)
{
    const QByteArray bytes = LoadResourceBytes(name);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return AnsiToUnicode(bytes);
}

void LoadResourceToBlob(const QString& resourceName, const QString& table, const QString& blobField,
                        const QString& keyField, const QVariant& keyValue, const QString& nameField)
{
    Context& c = activeCtx();
    const QByteArray bytes = LoadResourceBytes(resourceName);
    QString sql = QStringLiteral("update %1 set %2 = $1").arg(SqlName(table), SqlName(blobField));
    if (!nameField.isEmpty())
        sql += QStringLiteral(", %1 = $3").arg(SqlName(nameField));
    sql += QStringLiteral(" where %1 = $2").arg(SqlName(keyField));

    const QByteArray key = keyValue.toString().toUtf8();
    const QByteArray name = resourceName.toUtf8();
    const char* values[3] = {bytes.constData(), keyValue.isNull() ? nullptr : key.constData(), name.constData()};
    const int lengths[3] = {int(bytes.size()), int(key.size()), int(name.size())};
    const int formats[3] = {1, 0, 0};
    const Oid types[3] = {17 /* bytea */, 0, 0};
    const int count = nameField.isEmpty() ? 2 : 3;

    c.query->finish();
    PgResult r;
    const QByteArray text = sql.toUtf8();
    MaybeFailure f = guarded(c.conn, [&]() -> MaybeFailure {
        r.reset(PQexecParams(c.conn, text.constData(), count, types, values, lengths, formats, 0));
        const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (succeeded(status))
            return std::nullopt;
        return failureOf(c.conn, r.get());
    });
    if (f)
        raiseStatementError(sql, *f);
    if (QByteArray(PQcmdTuples(r.get())).toLongLong() == 0)
        throw Exception(QStringLiteral("Не найдена запись для вставки ресурса <%1>").arg(resourceName));
}

void LoadResourceToBlobByKey(const QString& resourceName, const QString& table, const QString& blobField,
                             const QString& keyField, int keyValue, const QString& nameField)
{
    LoadResourceToBlob(resourceName, table, blobField, keyField, QVariant(keyValue), nameField);
}

void GetTableNames(const QSqlDatabase& connection, QStringList& list)
{
    list.clear();
    PGconn* conn = PgConnectionOf(connection);
    if (!conn)
        throw Exception(QStringLiteral("Нет открытого соединения с базой данных."));
    const QByteArray sql =
        "select c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace "
        "where c.relkind in ('r', 'p') and n.nspname = any (current_schemas(false)) order by 1";
    PgResult r;
    if (MaybeFailure f = guarded(conn, [&] { return execRaw(conn, sql, &r); }))
        raiseStatementError(QString::fromUtf8(sql), *f);
    const int rows = PQntuples(r.get());
    for (int i = 0; i < rows; ++i)
        list << QString::fromUtf8(PQgetvalue(r.get(), i, 0));
}

bool TableInSchemaList(const QSqlDatabase& connection, const QString& name)
{
    QStringList names;
    GetTableNames(connection, names);
    return names.contains(name, Qt::CaseInsensitive);
}

TUpdateTextSink SetUpdateProtocolSink(TUpdateTextSink sink)
{
    TUpdateTextSink previous = std::move(ctx().protocol);
    ctx().protocol = std::move(sink);
    return previous;
}

void LogLine(const QString& text)
{
    if (ctx().protocol)
        ctx().protocol(text);
}

TProtocolLineKind ProtocolLineKind(const QString& line)
{
    auto startsWith = [&](const char* marker) {
        return line.startsWith(QString::fromUtf8(marker), Qt::CaseInsensitive);
    };
    if (startsWith("[Ошибка]") || startsWith("[error]"))
        return plkError;
    if (startsWith("[предупреждение]") || startsWith("[warning]"))
        return plkWarning;
    return plkOrdinary;
}

void ShowUpdateError(const QString& text)
{
    MsgBox(text, nullptr, MB_OK | MB_ICONSTOP);
}
