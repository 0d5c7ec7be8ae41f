/*
 * Answers what the server is and how big its database has grown. The size is read over the
 * connection passed in, while the name takes no connection and goes through the common reference
 * query.
 */
#include "documents/reference/DatabaseServer.h"

#include "core/data/KvbTable.h"
#include "documents/reference/ReferenceQuery.h"

#include <QSqlDatabase>

TDBSupportInMaxSize GetDBSupportInMaxSize()
{
    return dbssSQLServer;
}

int GetDatabaseSizeMB(const QSqlDatabase& connection)
{
    TKVBQuery query(connection);
    // Bigint division drops the fraction: 10000000 bytes give 9.
    query.SetSQLText(QStringLiteral("select pg_database_size(current_database()) / 1048576 as size_mb"));
    query.Open();
    return int(query.Fields(0).AsLargeInt());
}

QString GetDBMSName()
{
    return QStringLiteral("PostgreSQL ") + FirstText(QStringLiteral("select current_setting('server_version')"), {});
}

QString GetDBMSCaption()
{
    return QStringLiteral("СУБД - %1").arg(GetDBMSName());
}
