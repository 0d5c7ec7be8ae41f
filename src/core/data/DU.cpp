/*
 * Gives a thread its database connection together with numbered query and table slots that
 * borrowers address by index. CreateDBObjects fills the fixed slots and Control; further slots are
 * taken on demand, and a freed slot is left empty in place, so the other indexes keep their
 * meaning. Queries receive the connection when they are used rather than when they are made.
 * Statement, value and kept queries are created lazily and remembered by the module. A second
 * module on a cloned connection can hang off the first and is torn down before it.
 */
#include "core/data/DU.h"

#include "core/data/KvbTable.h"
#include "core/data/PgConnection.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>

thread_local TDU* DU = nullptr;

namespace {

constexpr int kFixedSlots = 11;  // slots 0 to 10 exist from CreateDBObjects on
constexpr int kFirstFreeSlot = 11;

const QString kReinit = QStringLiteral("Попытка повторной инициализации запроса DU.SQLs");

// Control: the row of one key at a time.
class TControlTable : public TKVBTable
{
public:
    TControlTable() { SetTableName(QStringLiteral("control")); }

    // InternalOpen takes the key from the members, so both are set before Open. Once m_keyed is
    // set it stays set, and a later plain Open reads the last key's row again.
    bool Seek(const QString& systemId, const QString& varName)
    {
        if (Active())
            Close();
        m_systemId = systemId;
        m_varName = varName;
        m_keyed = true;
        Open();
        return !IsEmpty();
    }

protected:
    void InternalOpen() override
    {
        if (!m_keyed) {
            TKVBTable::InternalOpen();
            return;
        }
        // The key travels as bound values, so quotes in a name need no escaping.
        ReadRows(QStringLiteral("select * from control where systemid = $1 and varname = $2"),
                 {m_systemId, m_varName});
    }

private:
    bool m_keyed = false;
    QString m_systemId;
    QString m_varName;
};

template <class T>
T& slotOf(const std::vector<std::unique_ptr<T>>& list, int index, const QString& negative,
          const QString& untaken)
{
    // The sign is tested before the cast: -1 as size_t would be a huge index and raise the message
    // for an untaken slot instead.
    if (index < 0)
        throw Exception(negative);
    if (size_t(index) >= list.size() || !list[size_t(index)])
        throw Exception(untaken);
    return *list[size_t(index)];
}

template <class T>
T& initSlot(std::vector<std::unique_ptr<T>>& list, int index)
{
    if (index < 0)
        throw Exception(kReinit);
    // Growing may leave gaps: index 13 on a list of 11 makes it 14 long with slots 11 and 12
    // empty. The datasets themselves do not move, so references to them survive the resize.
    if (size_t(index) >= list.size())
        list.resize(size_t(index) + 1);
    if (list[size_t(index)])
        throw Exception(kReinit);
    list[size_t(index)] = std::make_unique<T>();
    return *list[size_t(index)];
}

template <class T>
int firstUnused(const std::vector<std::unique_ptr<T>>& list)
{
    // With 11 taken and 12 given back the answer is 12; with 11 and 12 both taken and the list 13
    // long it is 13, one past the end, which initSlot then appends.
    int index = kFirstFreeSlot;
    while (size_t(index) < list.size() && list[size_t(index)])
        ++index;
    return index;
}

template <class T>
void freeSlot(std::vector<std::unique_ptr<T>>& list, const T* dataSet)
{
    if (!dataSet)
        return;
    // Slots 2 to 10 can be emptied here too, but firstUnused starts at 11, so they are refilled
    // only by index or by CreateDBObjects.
    for (size_t i = 2; i < list.size(); ++i) {
        if (list[i].get() == dataSet) {
            list[i].reset();
            return;
        }
    }
}

// Closes a connection of a module's own and lets Qt forget it.
void dropConnection(QSqlDatabase& connection)
{
    // The name is read while the handle still has it, and the handle is cleared before
    // removeDatabase, because Qt expects no QSqlDatabase object to be using a connection that is
    // removed.
    const QString name = connection.connectionName();
    connection.close();
    connection = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

} // namespace

TDU::TDU(const QSqlDatabase& connection)
{
    SetPrior(connection);
}


TDU::~TDU()
{
    // A second module being destroyed must not clear the pointer to its owner, hence the
    // comparison.
    if (DU == this)
        DU = nullptr;
    DropAutonomousDU();
}

void TDU::DropAutonomousDU()
{
    if (!m_autonomous)
        return;
    // This copy outlives the module, whose datasets and own handle must be gone before the
    // connection is removed.
    QSqlDatabase connection = m_autonomous->prior();
    m_autonomous.reset();
    dropConnection(connection);
}

TDU& TDU::AutonomousDU()
{
    if (m_autonomous)
        return *m_autonomous;
    CheckThread();
    static std::atomic<quint64> sequence{0};
    // Qt connection names are shared by the whole process, so an atomic counter keeps threads
    // apart; the first name is ZeltAutonomous_1. A clone copies the settings but is not open yet.
    QSqlDatabase connection =
        QSqlDatabase::cloneDatabase(m_prior, QStringLiteral("ZeltAutonomous_%1").arg(sequence.fetch_add(1) + 1));
    try {
        if (!connection.open())
            throw Exception(QStringLiteral("Не удалось открыть второе соединение с базой данных: %1")
                                .arg(connection.lastError().text().trimmed()));
        RequireStandardConformingStrings(connection);
        // A wait for a row that the thread's own transaction holds would never end.
        QSqlQuery bound(connection);
        if (!bound.exec(QStringLiteral("set lock_timeout = '10s'")))
            throw Exception(bound.lastError().text().trimmed());
    } catch (...) {
        // Unwinding has already destroyed the local query on this connection, so it no longer
        // holds the connection here.
        dropConnection(connection);
        throw;
    }
    // DU still points at the thread's own module, so code that goes through ThreadDU does not
    // reach this one; callers use the returned reference.
    m_autonomous = std::make_unique<TDU>(connection);
    m_autonomous->CreateDBObjects();
    return *m_autonomous;
}

void TDU::SetPrior(const QSqlDatabase& connection)
{
    // An invalid connection passes, which lets a module exist before its connection does. Control
    // keeps its former connection until SetConnection or SeekControl runs.
    if (connection.isValid() && connection.driver() && connection.driver()->thread() != QThread::currentThread())
        throw EAssertionFailed(QStringLiteral("Соединение с базой данных принадлежит другому потоку"));
    m_prior = connection;
}

void TDU::CheckThread() const
{
    if (m_prior.isValid() && m_prior.driver() && m_prior.driver()->thread() != QThread::currentThread())
        throw EAssertionFailed(QStringLiteral("Соединение с базой данных принадлежит другому потоку"));
}

void TDU::SetConnection()
{
    if (m_control)
        m_control->SetConnection(m_prior);
}

void TDU::CreateDBObjects(bool unused)
{
    Q_UNUSED(unused);
    m_control = std::make_unique<TControlTable>();
    m_control->SetConnection(m_prior);
    // initSlot raises on a filled slot, so the lists are emptied before the loop. References
    // obtained earlier from SQLs or TBLs end here.
    FQueryList.clear();
    FTableList.clear();
    for (int i = 0; i < kFixedSlots; ++i) {
        InitQuery(i);
        InitTable(i);
    }
}

TKVBTable& TDU::Control()
{
    if (!m_control)
        throw EAssertionFailed(QStringLiteral("Control: объекты модуля данных не созданы"));
    return *m_control;
}

bool TDU::SeekControl(const QString& systemId, const QString& varName)
{
    // Called only for its check that the accessor exists.
    Control();
    CheckThread();
    m_control->SetConnection(m_prior);
    // The cast holds because CreateDBObjects, the one place that sets m_control, makes a
    // TControlTable.
    return static_cast<TControlTable&>(*m_control).Seek(systemId, varName);
}

TKVBQuery& TDU::SQLs(int index) const
{
    return slotOf(FQueryList, index, QStringLiteral("Обращение к отрицательной TmpSQLs"),
                  QStringLiteral("Обращение к SQLs без предварительного FirstUnusedQuery"));
}

TKVBTable& TDU::TBLs(int index) const
{
    return slotOf(FTableList, index, QStringLiteral("Обращение к отрицательной TmpTBLs"),
                  QStringLiteral("Обращение к TBLs без предварительного FirstUnusedTbl"));
}

TKVBQuery& TDU::InitQuery(int index)
{
    // A pooled dataset gets the thread's connection each time the helpers use it.
    return initSlot(FQueryList, index);
}

TKVBTable& TDU::InitTable(int index)
{
    return initSlot(FTableList, index);
}

int TDU::GetFirstUnusedQuery()
{
    const int index = firstUnused(FQueryList);
    InitQuery(index);
    return index;
}

int TDU::GetFirstUnusedTable()
{
    const int index = firstUnused(FTableList);
    InitTable(index);
    return index;
}

TKVBQuery& TDU::CreateQuery()
{
    return SQLs(GetFirstUnusedQuery());
}

void TDU::FreeQuery(TKVBQuery* query)
{
    if (query == m_statementQuery.get())
        return;
    // Done while the slot still holds the pointer to compare with. Back at -1, the next
    // ValueQueryIndex takes a new slot instead of returning an empty one or one that another
    // borrower has since taken.
    if (m_valueQueryIndex >= 0 && size_t(m_valueQueryIndex) < FQueryList.size()
        && FQueryList[size_t(m_valueQueryIndex)].get() == query)
        m_valueQueryIndex = -1;
    // The same holds for kept keys: if a key pointed at slot 12 and the entry stayed, its unit
    // would share 12 with the next borrower.
    std::erase_if(m_keptQueries, [&](const std::pair<QString, int>& kept) {
        return size_t(kept.second) < FQueryList.size() && FQueryList[size_t(kept.second)].get() == query;
    });
    freeSlot(FQueryList, query);
}

void TDU::FreeTable(TKVBTable* table)
{
    freeSlot(FTableList, table);
}

void TDU::FreeQuery(int index)
{
    FreeQuery(&SQLs(index));
}

void TDU::FreeTable(int index)
{
    FreeTable(&TBLs(index));
}

void TDU::FreeQuery(std::initializer_list<int> indexes)
{
    // Freed one by one, so an index that raises leaves the earlier ones already freed; {12, 12}
    // raises on the second.
    for (int index : indexes)
        FreeQuery(index);
}

TKVBQuery& TDU::StatementQuery()
{
    if (!m_statementQuery)
        m_statementQuery = std::make_unique<TKVBQuery>();
    CheckThread();
    // Set on every call, so a connection changed by SetPrior takes effect with the next statement.
    m_statementQuery->SetConnection(m_prior);
    return *m_statementQuery;
}

int TDU::ValueQueryIndex()
{
    if (m_valueQueryIndex < 0)
        m_valueQueryIndex = GetFirstUnusedQuery();
    return m_valueQueryIndex;
}

int TDU::KeptQueryIndex(const QString& key)
{
    for (const auto& [name, index] : m_keptQueries)
        if (name == key)
            return index;
    // The slot is taken before the key is recorded, so a failure here leaves no entry without a
    // query.
    const int index = GetFirstUnusedQuery();
    m_keptQueries.emplace_back(key, index);
    return index;
}

TDU& ThreadDU()
{
    if (!DU)
        throw EAssertionFailed(QStringLiteral("DataModule(DU) не инициализирован!"));
    // Checked on each access, since the connection's driver may belong to another thread even when
    // DU is set.
    DU->CheckThread();
    return *DU;
}
