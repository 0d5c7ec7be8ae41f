/*
 * Hands out extra database connections, takes them back and tracks each under a running number.
 * GetConnection builds a handle under the lock, opens it with the lock released, then locks again
 * to number and store it. FreeConnection, GetID and IsTraced recognise a connection by its Qt
 * connection name, not by the handle object. The stored item owns the registration with Qt:
 * destroying it closes the connection and removes the name, so other handles to it should be
 * cleared first.
 */
#include "core/data/ConnectionCollection.h"

#include "core/Exceptions.h"
#include "core/data/PgConnection.h"
#include "core/log/ZeltLogFile.h"

#include <QMutexLocker>
#include <QSqlError>

#include <atomic>

namespace {

// Qt names every connection of the process; additional connections get names of
// their own that no two collections share.
QString newConnectionName()
{
    // One counter serves the whole process, and the atomic increment keeps names distinct when
    // several threads ask at once. The first name is ZeltAdditional_1; this number is unrelated to
    // the item's FID.
    static std::atomic<quint64> sequence{0};
    return QStringLiteral("ZeltAdditional_%1").arg(sequence.fetch_add(1) + 1);
}

bool openConnection(QSqlDatabase& connection)
{
    if (connection.open()) {
        // An exception from this check leaves the connection open; GetConnection catches it and
        // discards the connection.
        RequireStandardConformingStrings(connection);
        return true;
    }
    LogMsgWarning(connection.lastError().text());
    return false;
}

// Drops a connection that never made it into the collection.
void discard(QSqlDatabase& connection)
{
    // The name is read before the handle is reset, because an empty handle has none. Qt expects no
    // live handle when a name is removed, hence the reset before removeDatabase.
    const QString name = connection.connectionName();
    connection.close();
    connection = QSqlDatabase();
    if (!name.isEmpty())
        QSqlDatabase::removeDatabase(name);
}

} // namespace

TConnectionItem::TConnectionItem(QSqlDatabase connection, int id, bool traced)
    : FConnection(std::move(connection))
    , FID(id)
    , FTraced(traced)
{
}

TConnectionItem::~TConnectionItem()
{
    discard(FConnection);
}

TConnectionCollection::TConnectionCollection(const QSqlDatabase& source)
    : m_sourceName(source.connectionName())
    , m_clone(true)
{
}

TConnectionCollection::TConnectionCollection(const TConnectionParams& params)
    : m_params(params)
    , m_clone(false)
{
}

TConnectionCollection::~TConnectionCollection() = default;

void TConnectionCollection::SetOpener(TConnectionOpener opener)
{
    QMutexLocker lock(&FCS);
    m_opener = std::move(opener);
}

QSqlDatabase TConnectionCollection::CreateConnection() const
{
    const QString name = newConnectionName();
    // Cloning by name is the form Qt offers for a source connection that lives in another thread.
    if (m_clone)
        return QSqlDatabase::cloneDatabase(m_sourceName, name);
    QSqlDatabase connection = QSqlDatabase::addDatabase(m_params.driver, name);
    connection.setHostName(m_params.host);
    if (m_params.port >= 0)
        connection.setPort(m_params.port);
    connection.setDatabaseName(m_params.database);
    connection.setUserName(m_params.user);
    connection.setPassword(m_params.password);
    connection.setConnectOptions(m_params.options);
    return connection;
}

QSqlDatabase TConnectionCollection::GetConnection(bool enableLog)
{
    TConnectionOpener opener;
    QSqlDatabase connection;
    {
        QMutexLocker lock(&FCS);
        // Copied under the lock, so a SetOpener on another thread cannot replace the opener while
        // it runs.
        opener = m_opener;
        // Made on the calling thread, which the connection then belongs to.
        connection = CreateConnection();
    }
    // Opening may wait on the server; others hand out and give back meanwhile.
    bool opened = false;
    try {
        // Both ways to fail end in discard, so no name stays registered: an exception passes on
        // unchanged, a false answer becomes the general Exception below.
        opened = opener ? opener(connection) : openConnection(connection);
    } catch (...) {
        discard(connection);
        throw;
    }
    if (!opened) {
        discard(connection);
        throw Exception(QStringLiteral("Не удалось создать дополнительный connection"));
    }
    QMutexLocker lock(&FCS);
    const int id = FConnectionID++;
    m_items.push_back(std::make_unique<TConnectionItem>(connection, id, enableLog));
    LogFmt(QStringLiteral("Get additional connection ($%d): total %d"), {id, int(m_items.size())});
    return connection;
}

void TConnectionCollection::FreeConnection(QSqlDatabase& connection)
{
    const QString name = connection.connectionName();
    std::unique_ptr<TConnectionItem> item;
    {
        QMutexLocker lock(&FCS);
        for (auto it = m_items.begin(); it != m_items.end(); ++it) {
            if ((*it)->FConnection.connectionName() != name)
                continue;
            LogFmt(QStringLiteral("Free additional connection ($%d): total %d"),
                   {(*it)->FID, int(m_items.size()) - 1});
            // The item is moved out under the lock but destroyed after it is released, so a slow
            // close does not hold up other threads. The total logged above is reduced by one
            // because the erase comes later: with 3 items it says 2.
            item = std::move(*it);
            m_items.erase(it);
            break;
        }
    }
    if (!item)
        return;
    // The caller's handle goes first, so that the item's is the last one when it is freed.
    connection = QSqlDatabase();
    item.reset();
}

void TConnectionCollection::CloseConnections()
{
    QMutexLocker lock(&FCS);
    for (const auto& item : m_items) {
        item->FConnection.close();
        LogFmt(QStringLiteral("Close additional connection ($%d)"), {item->FID});
    }
    LogFmt(QStringLiteral("Close additional connections: total %d"), {int(m_items.size())});
}

// The caller must hold FCS, and the pointer may be used only while it is held, since
// FreeConnection can destroy the item.
const TConnectionItem* TConnectionCollection::FindItem(const QString& connectionName) const
{
    if (connectionName.isEmpty())
        return nullptr;
    for (const auto& item : m_items)
        if (item->FConnection.connectionName() == connectionName)
            return item.get();
    return nullptr;
}

int TConnectionCollection::GetID(const QSqlDatabase& connection) const
{
    QMutexLocker lock(&FCS);
    const TConnectionItem* item = FindItem(connection.connectionName());
    return item ? item->FID : -1;
}

bool TConnectionCollection::IsTraced(const QSqlDatabase& connection) const
{
    QMutexLocker lock(&FCS);
    const TConnectionItem* item = FindItem(connection.connectionName());
    return item && item->FTraced;
}

int TConnectionCollection::Count() const
{
    QMutexLocker lock(&FCS);
    return int(m_items.size());
}

QSqlDatabase TConnectionCollection::GetItem(int index) const
{
    QMutexLocker lock(&FCS);
    // The index is a position, not the connection's number, and shifts when an earlier item is
    // freed. An index out of range, a negative one included, makes at() throw std::out_of_range.
    return m_items.at(size_t(index))->FConnection;
}

int TConnectionCollection::GetItemID(int index) const
{
    QMutexLocker lock(&FCS);
    return m_items.at(size_t(index))->FID;
}
