#pragma once

#include <QString>

#include <array>

class QSqlDatabase;

// The database server as far as size limits and its name go. The size limits
// belong to editions of a server whose smaller editions cap a database's
// size; PostgreSQL has no such cap, so the workstation's server is always
// dbssSQLServer, and the other values stay for the tables that the size
// checks of the main window and the settings read.
enum TDBSupportInMaxSize { dbssAccess, dbssMSDE, dbssSQLExpress, dbssSQLServer, dbssSQLExpress2008R2 };

// Maximum database size and the size from which to warn, in MB, per value; 0
// means no limit. The warning level is the maximum less 300 MB.
constexpr std::array<int, 5> DBSupportMaxSizeMB = {1024, 2048, 4096, 0, 10240};
constexpr std::array<int, 5> DBSupportWarningSizeMB = {724, 1748, 3796, 0, 9940};

// dbssSQLServer: the server sets no limit.
TDBSupportInMaxSize GetDBSupportInMaxSize();
// The size of the connection's database in whole MB (pg_database_size).
int GetDatabaseSizeMB(const QSqlDatabase& connection);
// "PostgreSQL <server version>" of the calling thread's connection.
QString GetDBMSName();
// "СУБД - <name>".
QString GetDBMSCaption();
