/*
 * Supplies the lock list's statement and columns, and wraps the query that reads them together
 * with the deletion of a lock. Refresh must run before the first row can be read, and again after
 * RemoveLock, which works past the open query and leaves its rows as they were.
 */
#include "mainwindow/admin/LockList.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"

QString LockListSQL()
{
    return QStringLiteral("select l.*, u.user_name, lt.name as lock_name from locks l, s_users u, lock_types lt "
                          "where l.user_id = u.user_id and l.lock_type = lt.lock_type order by l.lock_type, l.create_date");
}

QStringList LockListColumns()
{
    // The fields here must be names the statement returns; lock_name exists only through its alias
    // there.
    return {QStringLiteral("user_name"),   QStringLiteral("Имя пользователя"),
            QStringLiteral("pc_name"),     QStringLiteral("Имя компьютера"),
            QStringLiteral("create_date"), QStringLiteral("Дата/Время наложения блокировки"),
            QStringLiteral("lock_name"),   QStringLiteral("Тип блокировки"),
            QStringLiteral("param"),       QStringLiteral("Параметр")};
}

TLockList::TLockList(const QSqlDatabase& connection)
    : m_query(std::make_unique<TKVBQuery>(connection))
{
    m_query->SetName(QStringLiteral("qrLocks"));
    m_query->SetSQLText(LockListSQL());
    m_query->SetReadOnly(true);
}

TLockList::~TLockList() = default;

void TLockList::Refresh()
{
    m_query->Close();
    m_query->Open();
}

void TLockList::RemoveLock(const QString& lockId)
{
    ExecParamSQL(QStringLiteral("delete from locks where lock_id = :P0"), {lockId});
}

QString TLockList::CurrentLockId()
{
    // A closed query, an empty one and a blank id all give an empty string, so callers need a
    // single test.
    if (!m_query->Active() || m_query->IsEmpty())
        return QString();
    return m_query->FieldByName(QStringLiteral("lock_id")).AsString().trimmed();
}
