#include "core/data/PgConnection.h"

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
    const char* type = handle.typeName();
    if (!type || (qstrcmp(type, "PGconn*") != 0 && qstrcmp(type, "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

TPgTransactionState PgTransactionState(const QSqlDatabase& db)
{
    PGconn* conn = PgConnectionOf(db);
    if (!conn)
        return TPgTransactionState::Unknown;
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
    return s == TPgTransactionState::InTransaction || s == TPgTransactionState::InError
        || s == TPgTransactionState::Active;
}
