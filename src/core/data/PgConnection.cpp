/*
 * Reaches through Qt to the libpq connection to read its transaction state and to set up string
 * literals. The other functions get their handle from PgConnectionOf and treat nullptr as no
 * usable PostgreSQL connection.
 */
#include "core/data/PgConnection.h"

#include "core/Exceptions.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>

pg_conn* PgConnectionOf(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid())
        return nullptr;
    // Other drivers hand out handles of other types, so the type name must match before the cast
    // below.
    const char* type = handle.typeName();
    if (!type || (qstrcmp(type, "PGconn*") != 0 && qstrcmp(type, "pg_conn*") != 0))
        return nullptr;
    // The variant stores the pointer itself, hence the extra dereference. The driver keeps
    // ownership: callers must not finish the connection.
    return *static_cast<PGconn* const*>(handle.constData());
}

TPgTransactionState PgTransactionState(const QSqlDatabase& db)
{
    PGconn* conn = PgConnectionOf(db);
    if (!conn)
        return TPgTransactionState::Unknown;
    // Answered from libpq's own record, without a query to the server.
    switch (PQtransactionStatus(conn)) {
    case PQTRANS_IDLE: return TPgTransactionState::Idle;
    case PQTRANS_ACTIVE: return TPgTransactionState::Active;
    case PQTRANS_INTRANS: return TPgTransactionState::InTransaction;
    case PQTRANS_INERROR: return TPgTransactionState::InError;
    default: return TPgTransactionState::Unknown;
    }
}

bool PgInTransaction(const QSqlDatabase& db)
{
    const TPgTransactionState s = PgTransactionState(db);
    // Active means a command is still running, which does not tell whether a transaction block is
    // open; it is counted as one.
    return s == TPgTransactionState::InTransaction || s == TPgTransactionState::InError
        || s == TPgTransactionState::Active;
}

void RequireStandardConformingStrings(const QSqlDatabase& db)
{
    PGconn* conn = PgConnectionOf(db);
    QString why;
    if (!conn) {
        why = QStringLiteral("нет соединения с PostgreSQL");
    } else {
        PGresult* result = PQexec(conn, "set standard_conforming_strings = on");
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            why = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQclear(result);
        // The command's success is not enough: the value the server last reported must be "on"
        // too. An earlier error text is kept as the reason.
        const char* value = PQparameterStatus(conn, "standard_conforming_strings");
        if (why.isEmpty() && (!value || qstrcmp(value, "on") != 0))
            why = QStringLiteral("сервер оставил значение %1").arg(QString::fromUtf8(value ? value : "?"));
    }
    if (!why.isEmpty())
        throw Exception(QStringLiteral("Сервер базы данных не включил standard_conforming_strings (%1): без этой "
                                       "настройки значения в запросах экранируются ненадёжно, соединение не используется.")
                            .arg(why));
}
