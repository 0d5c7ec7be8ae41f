#include "core/data/ConnectionCheck.h"

#include "core/Exceptions.h"
#include "core/data/ConnectionCollection.h"
#include "core/data/DU.h"
#include "core/data/PgConnection.h"
#include "core/data/ZeltTrans.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "core/startup/ConnectFailure.h"
#include "core/startup/Login.h"

#include <QSqlDatabase>
#include <QSqlError>

#include <libpq-fe.h>

namespace {

const QString kLost = QStringLiteral("Соединение с сервером базы данных потеряно");

TConnectionParams paramsOf(const QSqlDatabase& db)
{
    TConnectionParams params;
    params.driver = db.driverName();
    params.host = db.hostName();
    params.port = db.port();
    params.database = db.databaseName();
    params.user = db.userName();
    params.password = db.password();
    params.options = db.connectOptions();
    return params;
}

// True when the connection answers; a connection inside an open transaction is
// in use and counts as working (a probe could not tell a lost session from an
// aborted transaction there, and must not disturb it).
bool connectionWorks(const QSqlDatabase& db)
{
    if (!db.isOpen())
        return false;
    pg_conn* conn = PgConnectionOf(db);
    if (!conn)
        return true; // not PostgreSQL: nothing to probe with
    if (PQstatus(conn) != CONNECTION_OK)
        return false;
    if (PgInTransaction(db))
        return true;
    PGresult* result = PQexec(conn, "select 1");
    const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK;
    PQclear(result);
    return ok;
}

} // namespace

bool ReopenIfLost(QSqlDatabase& connection)
{
    if (!connection.isValid() || connectionWorks(connection))
        return false;
    LogMsg(kLost + QStringLiteral(": соединение открывается заново"));
    connection.close();
    if (!connection.open()) {
        const QString driverText = connection.lastError().text().trimmed();
        const QString reason = ConnectFailureText(DiagnoseConnectFailure(paramsOf(connection)), GetUdlFileName());
        LogMsg(reason + QLatin1Char('\r') + driverText);
        throw Exception(kLost + QStringLiteral(", восстановить его не удалось.\r") + reason);
    }
    try {
        RequireStandardConformingStrings(connection);
        ApplyLoggedInUser(connection);
    } catch (...) {
        connection.close();
        throw;
    }
    return true;
}

void ReopenLostConnection()
{
    if (!DU)
        return;
    TDU& module = *DU;
    module.CheckThread();
    QSqlDatabase prior = module.prior();
    // A transaction of the lost session is gone with it: nothing of it is open any more.
    if (ReopenIfLost(prior))
        ThreadTransaction().ForgetConnection();
    // The second connection is opened again on its next use, with its own settings.
    if (TDU* autonomous = module.ExistingAutonomousDU(); autonomous && !connectionWorks(autonomous->prior()))
        module.DropAutonomousDU();
}
