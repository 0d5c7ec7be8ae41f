/*
 * Ties rows of table locks to living database sessions through session-level advisory locks. A
 * holder takes a key together with its advisory lock, stores the key in its row, and unlocks it on
 * the same connection once the row is gone. The SQL conditions built here look for that lock in
 * pg_locks, and the cleanup deletes keyed rows that have none.
 */
#include "core/locks/LockSessions.h"

#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/KVBADOQuery.h"
#include "core/log/ZeltLogFile.h"
#include "core/text/FormatText.h"

#include <QSqlDatabase>

bool LockSessionKeysKept()
{
    // to_regclass gives null for a missing table, so the count is 0 and the answer false instead
    // of an error. A dropped column keeps its pg_attribute entry, hence attisdropped.
    return GetValue(QStringLiteral("select count(*) from pg_attribute where attrelid = to_regclass('locks') "
                                   "and attname = 'session_key' and not attisdropped"))
               .toInt()
           > 0;
}

// objsubid = 2 marks advisory locks taken with two int keys; those taken with one bigint key have
// 1 and never match.
QString LockSessionAlive(const QString& alias)
{
    // Advisory locks of every database of the server are listed: only this one's count.
    return QStringLiteral("exists (select 1 from pg_locks held where held.locktype = 'advisory' "
                          "and held.database = (select d.oid from pg_database d where d.datname = current_database()) "
                          "and held.classid = %1::oid and held.objid = %2.session_key::oid and held.objsubid = 2 "
                          "and held.granted)")
        .arg(LockSessionClassKey)
        .arg(alias);
}

QString LockRowAlive(const QString& alias)
{
    return QStringLiteral("(%1.session_key is null or %2)").arg(alias, LockSessionAlive(alias));
}

int TakeLockSessionKey()
{
    const int key = GetValue(QStringLiteral("select nextval('locks_session_key_seq')")).toInt();
    // A session-level lock outlives commit and rollback, so it ends only by an explicit unlock or
    // with the session.
    ExecuteSQLFmt(QStringLiteral("select pg_advisory_lock(%d, %d)"), {LockSessionClassKey, key});
    return key;
}

void ReleaseLockSessionKey(const QString& connectionName, int key)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    // False keeps Qt from opening a closed connection: a new session would not hold the lock.
    QSqlDatabase holder = QSqlDatabase::database(connectionName, false);
    if (!holder.isOpen())
        return;
    try {
        TKVBADOQuery q(holder);
        q.SetParamCheck(false);
        q.SetSQLText(FormatText(QStringLiteral("select pg_advisory_unlock(%d, %d)"), {LockSessionClassKey, key}));
        q.ExecSQL();
    } catch (const std::exception& e) {
        // The key is never handed out again: a lock left behind only waits for its session's end.
        GetLogFile()->LogException(QStringLiteral("Lock release failed:"), e);
    }
}

QStringList DeleteDeadLocks()
{
    TKVBADOQuery q(ThreadDU().prior());
    q.SetParamCheck(false);
    // The null test is needed: a row without a key matches no advisory lock, so "not exists" alone
    // would delete it too.
    q.SetSQLText(QStringLiteral("delete from locks dead where dead.session_key is not null and not %1 "
                                "returning dead.lock_type, dead.pc_name, "
                                "coalesce((select u.user_name from s_users u where u.user_id = dead.user_id), "
                                "dead.user_id::text) as user_name")
                     .arg(LockSessionAlive(QStringLiteral("dead"))));
    q.Open();
    QStringList lines;
    for (q.First(); !q.Eof(); q.Next())
        lines << FormatText(QStringLiteral("Удалена блокировка %s пользователя \"%s\" на компьютере \"%s\": "
                                           "сеанс её владельца завершён"),
                            {q.FBNS(QStringLiteral("lock_type")).trimmed(), q.FBNS(QStringLiteral("user_name")),
                             q.FBNS(QStringLiteral("pc_name"))});
    return lines;
}

void LogDeadLocks(const QStringList& lines)
{
    for (const QString& line : lines)
        LogMsg(line);
}
