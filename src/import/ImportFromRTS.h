#pragma once

#include <QDate>
#include <QString>

class QSqlDatabase;

// The import of one day's settled agreements from another trading system's
// database: each agreement that passes becomes an order 16/2 or 16/3 through
// CreateOrder170FromFields (AgreementOrders.h), in a transaction of its own,
// and is reported in the action protocol window.

// Reads the agreements of the day over the open connection and makes their
// orders. An agreement whose order exists is skipped with a warning line; an
// error rolls back the agreement it happened in and is raised again, the
// agreements before it staying imported. udlPath is the connection file's
// name, kept for the protocol's sake only.
void ImportFromRTS(const QString& udlPath, const QSqlDatabase& rts, const QDate& date);

// The deal number of the other system's agreement number: "RTS" and its last
// 13 characters; a shorter number whole.
QString RTSDealNumber(const QString& agreementNumber);

// A depo account and section written "<account>/ <section>": the text before
// the first "/" and up to 17 characters from the second after it. Without a
// "/" the account is empty and the section starts at the second character.
void SplitRTSAccount(const QString& value, QString& account, QString& section);

// Opens the connection to the database the data-link file names: its
// "Provider" is a QtSql driver ("PostgreSQL" or "QPSQL", "ODBC" or "QODBC",
// or a driver's own name), with "Data Source", "Port", "Initial Catalog",
// "User ID" and "Password". Answers whether it is open; nothing is raised.
bool OpenRTSConnection(QSqlDatabase& connection, const QString& connectionName, const QString& udlPath);

// What the import dialog decides, without its window: the remembered
// connection file (setting "UDL_Path"), the connection to the other database
// and the run.
class TImportRTSRun
{
public:
    TImportRTSRun();
    ~TImportRTSRun();
    TImportRTSRun(const TImportRTSRun&) = delete;
    TImportRTSRun& operator=(const TImportRTSRun&) = delete;

    // The connection file of the last run.
    static QString StoredPath();
    // The edit was left: a file name is remembered for the next run.
    static void PathLeft(const QString& path);
    // Closes the connection and opens it anew from the file. Without a file
    // name: the warning "Не введен путь к файлу" and false.
    bool OpenConnection(const QString& path);
    // The import button: with the connection open, the import of the day and
    // true (the dialog closes); otherwise the warning "Нет соединения с БД"
    // and false. An error of the import passes on.
    bool Import(const QString& path, const QDate& date);

private:
    QString m_connectionName;
};
