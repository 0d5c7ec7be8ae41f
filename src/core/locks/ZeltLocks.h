#pragma once

#include "core/locks/ZeltLockEngines.h"

#include <memory>

// A lock between sessions as its users see it: taken by CreateLock, held while the
// handle lives, released when the handle is destroyed or when its database
// session ends. Locks of the same holder (user, computer and program folder)
// never block each other, except that the plain-SQL engine counts the holder's
// own ONL_SEND_DOC locks as blockers, and that a run lock (RECEIVER, SENDER) is
// refused by any other run, the same holder's too. The engine is the process's
// (GetLockEngineClass).
//
// Locks are taken before a transaction is begun: the stored-procedure engine
// refuses to run inside one, and the plain-SQL engine's row is seen by other
// sessions only from the caller's commit.
class TLock
{
public:
    // Releases the lock.
    ~TLock();
    TLock(const TLock&) = delete;
    TLock& operator=(const TLock&) = delete;

    // A copy of the lock's record.
    TLockRec LockRec() const;

    // True when the lock was taken (Lock then holds it). False when it was refused
    // (Lock empty): in the main thread the refusal text was logged and shown in an
    // information box; in any other thread ELockException carries it instead. An
    // error of the engine leaves Lock empty and is raised.
    static bool CreateLock(std::unique_ptr<TLock>& Lock, TLockTypes LockType, const QString& Param = QString());
    // Removes the locks of this user on this computer (and, for the plain-SQL
    // engine, of this program folder) that no live session holds, and those
    // written without a session key: at start, before ltConnect is taken, and when
    // the connections close. A lock another process of the same owner holds stays.
    static void DeleteAllUserLocks();
    // True when the lock tables can be used (TLockBase::Available).
    static bool Available();

private:
    explicit TLock(std::unique_ptr<TLockBase> item);
    std::unique_ptr<TLockBase> FLockItem;
};

// A lock that one thread may take several times over: the first Lock takes it, the
// UnLock that brings the level back to 0 releases it. Callers pass the same
// ReallyLock to Lock and UnLock; with False neither counts nor touches the database.
class TMultiLock
{
public:
    TMultiLock();
    // Releases a held lock whatever the level.
    ~TMultiLock();
    TMultiLock(const TMultiLock&) = delete;
    TMultiLock& operator=(const TMultiLock&) = delete;

    // True when held after the call. Re-entering with another kind or parameter
    // raises EAssertionFailed and leaves the held lock as it is.
    bool Lock(TLockTypes LockType, const QString& Param, bool ReallyLock);
    // EAssertionFailed at level 0.
    void UnLock(bool ReallyLock);

    int Level() const { return FLevel; }
    // The held lock, or nullptr.
    const TLock* HeldLock() const { return FLock.get(); }

private:
    std::unique_ptr<TLock> FLock;
    int FLevel = 0;
};
