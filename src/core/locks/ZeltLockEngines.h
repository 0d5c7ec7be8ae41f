#pragma once

#include "core/locks/ZeltLockUtil.h"

#include <QString>

#include <memory>
#include <vector>

// The engines behind a lock between sessions. A lock is a row of table locks:
// its kind, its holder (user, computer and program folder) and an optional
// parameter text that narrows it (a document id). Whether it may be taken is
// decided by table lock_rel. Two interchangeable engines keep the same contract:
// TAccessLock works on the tables with plain SQL, TMSSQLLock through the stored
// procedures p_lck_add, p_lck_delete_lock, p_lck_delete_user_lock and
// p_lck_blocked_lock. Callers use the handle TLock of ZeltLocks.h.
//
// Both engines decide under one transaction-level advisory lock of the server
// (LockTableMutexKey), taken around inserting the new row and looking for its
// blockers, so two sessions can never both be granted locks that exclude each
// other: the later one sees the earlier one's committed row. A lock row is never
// written or removed inside the caller's open transaction: then the thread's
// second connection (TDU::AutonomousDU) does it and commits at once, so a
// rollback of the caller's work neither frees a lock still held nor brings
// back one released. Every new row gets a
// create_date later than every row already in the table, so the age of the rows is
// the order in which attempts were decided; rows of equal age (written by other
// programs) are ordered by lock_id, the same for every session.
//
// A lock dies with its holder: the session that writes a row keeps an advisory
// lock under the row's session key until the row is removed (LockSessions.h), so
// a row left by a killed process or a lost connection blocks nobody. Such a row
// is deleted by the next decision that meets it, and the program log names it.
//
// The run locks (RECEIVER and SENDER) exclude every other run of their kind:
// for them the holder's own rows count as blockers too, so a second process of
// the same user, computer and program folder, or a second thread of the same
// process (each thread has its own connection), is refused like a workstation.

// The advisory-lock key that both engines (and the procedure p_lck_add) take.
constexpr long long LockTableMutexKey = 1514490964;

// One lock: its row of table locks.
struct TLockRec
{
    QString LockId;                  // a GUID text
    TLockTypes LockType = ltDictEdit;
    int UserId = 0;                  // s_users.user_id
    QString PCName;
    QString Param;                   // empty: no parameter
    QString Path;                    // the holder's program folder
};

// Who takes the locks of a thread: the user, the computer and the program's folder.
struct TLockOwner
{
    int UserId = 0;
    QString PCName;
    QString Path;
};

// The owner of the calling thread's new locks: the one set for the thread by
// SetThreadLockOwner, else the integer setting "UserID" and the text setting
// "ComputerName" of the program's settings store and the running program's folder
// (without a trailing separator).
TLockOwner CurrentLockOwner();
// Makes the calling thread take its locks as the given owner (a session of its own
// that stands for another workstation); nullptr returns to the program's settings.
void SetThreadLockOwner(const TLockOwner* owner);

// The engine base: one lock object, its row and the blockers found when refused.
class TLockBase
{
public:
    // The record of a new lock: the kind and parameter, and the calling thread's owner.
    TLockBase(TLockTypes lockType, const QString& param);
    virtual ~TLockBase();
    TLockBase(const TLockBase&) = delete;
    TLockBase& operator=(const TLockBase&) = delete;

    const TLockRec& LockRec() const { return FLockRec; }
    // The locks that refused the last attempt (oldest first).
    const std::vector<TLockRec>& BlockedLockRec() const { return FBlockedLockRec; }

    // Removes the held lock and logs "Снята блокировка <code>".
    virtual void DeleteLock() = 0;

    // True when the lock tables can be used: lock_types answers and locks has its
    // column path. False on any error, never raises.
    static bool Available();

    // The text that tells the user why a lock of the kind was refused by the
    // blockers: "Нельзя <attempt> пока <block> у пользователя" and one line per
    // blocker, or "...пользователей:" and the lines, each line a CR, a blank, the
    // user's name in double quotes, " на компьютере " and the computer in double quotes.
    static QString RefusalText(TLockTypes attempted, const std::vector<TLockRec>& blockers);
    // The text of the calling thread's last refusal, so that a caller can keep
    // the reason of its step; empty before the first.
    static QString LastRefusal();

protected:
    // Logs "Снята блокировка <code>".
    void LogDeleted() const;
    // Logs "Установлена блокировка <code>".
    void LogTaken() const;
    // Reports a refusal: outside the main thread raises ELockException with the text;
    // in the main thread writes it to the log and shows it in an information box.
    // Either way the text becomes the thread's LastRefusal.
    static void ReportRefusal(const QString& text);
    // Takes a new session key for the lock's row on the thread's connection, which
    // holds the row from now on.
    void HoldSessionKey();
    // Gives the session key up, when one is held, on the connection that took it.
    void ReleaseSessionKey();

    TLockRec FLockRec;
    std::vector<TLockRec> FBlockedLockRec;
    int FSessionKey = 0;          // 0: the row carries no key
    QString FHolderConnection;    // the connection that holds FSessionKey
};

// True for the kinds whose holder's own rows block it as well (the run locks).
bool LockExcludesOwnRows(TLockTypes lockType);

// The operations of an engine class that need no lock object.
struct TLockEngineClass
{
    const char* Name;
    // Tries to take a lock: True with the lock object in lock; False when refused (lock
    // empty; refusal reported as ReportRefusal says). Errors: see the engines.
    bool (*CreateLock)(std::unique_ptr<TLockBase>& lock, TLockTypes lockType, const QString& param);
    // Removes every lock of the calling thread's owner.
    void (*DeleteAllUserLocks)();
};

// Plain-SQL engine: inserts its row and looks for older blocking rows of other
// holders (another user, computer or program folder), plus the holder's own
// ONL_SEND_DOC locks (a document the background sender holds cannot be edited)
// and, for a run lock, every own row of a blocking kind.
class TAccessLock : public TLockBase
{
public:
    // A new lock object with a new GUID; nothing is written yet.
    TAccessLock(TLockTypes lockType, const QString& param);
    // Removes the row (DeleteLock); an error is logged, not raised.
    ~TAccessLock() override;

    void DeleteLock() override;

    // Inserts the row and looks for blockers in one short transaction of its own,
    // committed when granted. Inside a transaction of the caller, the blockers that
    // transaction sees (its own uncommitted rows too) refuse first, and the row is
    // then written on the thread's second connection. Refused: the insert is
    // undone, the lock object freed and the refusal reported. Database errors are
    // raised, with the lock object freed.
    static bool CreateLock(std::unique_ptr<TLockBase>& lock, TLockTypes lockType, const QString& param);
    // Removes the owner's rows that no live session holds (and those without a
    // key): a lock of the same owner held by another process stays.
    static void DeleteAllUserLocks();
    static const TLockEngineClass& Class();

    // The codes that block the kind, each as an SQL literal, joined by ", "; empty
    // when lock_rel has no row for it.
    static QString GetBlockLockList(TLockTypes lockType);

private:
    void InsertLock();
    // True when the lock is granted (no row of lock_rel for the kind, or the oldest
    // row found is the own one; before the own row is written: no row found); else
    // fills FBlockedLockRec. With keysKept, rows whose session is gone are passed over.
    bool FindBlockingLocks(bool ownRowWritten, bool keysKept);
};

// Stored-procedure engine: p_lck_add decides and commits on its own, so it
// refuses to run while a transaction is open on the connection. The rows whose
// session is gone are deleted before it is called; the row it writes gets its
// session key at once. The procedure lets no own row block: for a run lock an
// older own row of a blocking kind refuses the attempt afterwards.
class TMSSQLLock : public TLockBase
{
public:
    TMSSQLLock(TLockTypes lockType, const QString& param);
    // Runs DeleteLock (also for a refused lock, with an empty id); an error is logged.
    ~TMSSQLLock() override;

    void DeleteLock() override;

    // Every failure (a refusal, an open transaction, a database error) is reported as
    // a refusal with its text, and the answer is False.
    static bool CreateLock(std::unique_ptr<TLockBase>& lock, TLockTypes lockType, const QString& param);
    // p_lck_delete_user_lock; where rows carry session keys, only the owner's
    // (user and computer) rows that no live session holds, and those without a key.
    static void DeleteAllUserLocks();
    static const TLockEngineClass& Class();

    // Calls p_lck_add: True with LockId set; False with FBlockedLockRec filled
    // when the procedure refused. Raises "Запрещается накладывать блокировки при
    // открытой транзакции" inside a transaction, and the procedure's own error when
    // it failed for another reason than a blocking lock.
    bool AddLock();

private:
    // For a run lock: the older own rows of the kinds that block it, into
    // FBlockedLockRec; True when there are none.
    bool NoOlderOwnBlockers(bool keysKept);
};

// The engine of the process, chosen at the first call and kept: the stored-procedure
// engine when the control variable SYS/USE_NEW_LOCK_ENGINE ("Использовать новый
// механизм блокировок", created with "NO" when missing) is "YES" in any case, else
// the plain-SQL engine.
const TLockEngineClass& GetLockEngineClass();
// Forgets the choice, so that the next call reads the variable again (tests).
void ResetLockEngineClass();
