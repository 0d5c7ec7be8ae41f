#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QSqlDatabase;
class TKVBQuery;

// The locks held in the database with their user's name and their type's
// name, apart from the window that lists them. Locks whose user or type is
// not catalogued are not listed.
class TLockList
{
public:
    explicit TLockList(const QSqlDatabase& connection);
    ~TLockList();

    // The read-only query of the list.
    TKVBQuery& Query() { return *m_query; }
    // Opens the query, or closes and opens it again.
    void Refresh();
    // Removes the lock (its id bound, never pasted into the statement); a
    // lock already gone removes nothing and is no error. Nothing else of the
    // lock's is touched.
    void RemoveLock(const QString& lockId);
    // The lock id of the current row; empty without one.
    QString CurrentLockId();

private:
    std::unique_ptr<TKVBQuery> m_query;
};

// The statement of the list.
QString LockListSQL();
// The columns of the list: pairs of a field and its caption, in column order.
QStringList LockListColumns();
