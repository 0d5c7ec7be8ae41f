#pragma once

#include <QMutex>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Additional database connections: work that must not run on the main connection
// (a thread of its own, numbers that must be committed outside the caller's
// transaction) takes a connection of its own here, opened with the same settings as
// the main one, and gives it back when done. Each connection has a number, given out
// from 0 up and never reused within the collection; the SQL trace marks a statement
// on it with "$" and that number.
//
// A connection belongs to the thread that asked for it: it is created and opened on
// that thread and is used only there (a connection never crosses threads). The
// collection itself may be used from any thread: one lock serialises handing out,
// giving back, closing and looking up.

// The settings a connection is opened with.
struct TConnectionParams
{
    QString driver = QStringLiteral("QPSQL");
    QString host;  // host name or socket folder
    int port = -1; // -1: the driver's default
    QString database;
    QString user;
    QString password;
    QString options; // the driver's connect options ("key=value;...")
};

// How a new connection, already carrying its settings, is opened: true when it is
// open. On failure the opener has told the user why (the warning of the main
// connection's opening); the default opener opens it and otherwise logs and shows the
// driver's message as a warning.
using TConnectionOpener = std::function<bool(QSqlDatabase& connection)>;

// One additional connection and its number.
class TConnectionItem
{
public:
    TConnectionItem(QSqlDatabase connection, int id, bool traced);
    // Closes the connection when open and frees it.
    ~TConnectionItem();
    TConnectionItem(const TConnectionItem&) = delete;
    TConnectionItem& operator=(const TConnectionItem&) = delete;

    const QSqlDatabase& Connection() const { return FConnection; }
    int ID() const { return FID; }
    // True when the connection was asked for with the SQL trace enabled.
    bool Traced() const { return FTraced; }

private:
    friend class TConnectionCollection;
    QSqlDatabase FConnection;
    int FID;
    bool FTraced;
};

class TConnectionCollection
{
public:
    // Connections cloned from the named connection of source (its driver, host, port,
    // database, user, password and options as they are when a connection is asked for).
    explicit TConnectionCollection(const QSqlDatabase& source);
    // Connections made from these settings.
    explicit TConnectionCollection(const TConnectionParams& params);
    // Frees the remaining connections.
    ~TConnectionCollection();
    TConnectionCollection(const TConnectionCollection&) = delete;
    TConnectionCollection& operator=(const TConnectionCollection&) = delete;

    // Replaces the default opener (nullptr restores it).
    void SetOpener(TConnectionOpener opener);

    // A new connection, opened on the calling thread, with the next number; logs
    // "Get additional connection ($<n>): total <count>". When it cannot be opened,
    // raises Exception "Не удалось создать дополнительный connection": no number is
    // taken and the collection is unchanged. enableLog: statements on it are traced.
    QSqlDatabase GetConnection(bool enableLog);
    // Gives a connection back: logs "Free additional connection ($<n>): total <count left>",
    // closes and frees it and clears the caller's handle. A connection that is not in the
    // collection (the main one, one given back already) is left alone.
    void FreeConnection(QSqlDatabase& connection);
    // Closes every connection (they stay in the collection), logging "Close additional
    // connection ($<n>)" for each and then "Close additional connections: total <count>".
    void CloseConnections();
    // The number of the connection, or -1 when it is not in the collection.
    int GetID(const QSqlDatabase& connection) const;
    // True when the connection is in the collection and was asked for with the trace enabled.
    bool IsTraced(const QSqlDatabase& connection) const;
    int Count() const;
    // The connection at the index (0 to Count() - 1) and its number.
    QSqlDatabase GetItem(int index) const;
    int GetItemID(int index) const;

private:
    QSqlDatabase CreateConnection() const;
    const TConnectionItem* FindItem(const QString& connectionName) const;

    mutable QMutex FCS;
    QString m_sourceName;
    TConnectionParams m_params;
    bool m_clone;
    TConnectionOpener m_opener;
    std::vector<std::unique_ptr<TConnectionItem>> m_items;
    int FConnectionID = 0;
};
