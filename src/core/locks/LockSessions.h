#pragma once

#include <QString>
#include <QStringList>

// Whether the holder of a lock row still lives. Every row of table locks that
// this program writes carries in column session_key a key handed out by the
// sequence locks_session_key_seq, and the database session that wrote it keeps
// a session-level advisory lock (LockSessionClassKey, key) for as long as the
// lock is held. The server drops that advisory lock with the session (the
// process killed, the connection lost, the server restarted), so a row whose
// key has no granted advisory lock in pg_locks (which every role may read, unlike
// the other sessions' columns of pg_stat_activity) belongs to nobody and blocks
// nobody. A row without a key (written by an older program, or by the stored
// procedure before its key is set) counts as held.
//
// On a database whose table locks has no column session_key yet (before the
// update made it) rows carry no keys and every row counts as held.
//
// All routines run on the calling thread's DU.

// The first half of the advisory-lock keys of lock holders; the second is the
// row's session_key.
constexpr int LockSessionClassKey = 1514490965;

// True when table locks carries session keys.
bool LockSessionKeysKept();

// An SQL condition: the row of table locks named by the alias is held by a live
// session (its key's advisory lock is granted in this database). False for a
// row without a key.
QString LockSessionAlive(const QString& alias);
// An SQL condition: the row named by the alias blocks others, being held by a
// live session or having no key.
QString LockRowAlive(const QString& alias);

// A new key, whose advisory lock the thread's connection now holds.
int TakeLockSessionKey();
// Releases the key's advisory lock on the named connection of the calling
// thread, the one that took it; nothing when that connection is closed or gone.
// A failure is written to the program log.
void ReleaseLockSessionKey(const QString& connectionName, int key);

// Deletes the rows whose holder's session is gone and answers the program-log
// lines that name them ("Удалена блокировка <code> пользователя "<name>" на
// компьютере "<computer>": сеанс её владельца завершён"); the caller writes them
// once its transaction has kept the deletion.
QStringList DeleteDeadLocks();
// Writes the lines of DeleteDeadLocks to the program log.
void LogDeadLocks(const QStringList& lines);
