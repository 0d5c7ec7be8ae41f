/*
 * Wraps a lock item made by the process's engine in an owning handle, and lets one owner take the
 * same lock repeatedly by counting levels. TMultiLock builds on TLock::CreateLock and keeps the
 * handle until its level returns to 0.
 */
#include "core/locks/ZeltLocks.h"

#include "core/Exceptions.h"

TLock::TLock(std::unique_ptr<TLockBase> item) : FLockItem(std::move(item)) {}

TLock::~TLock() = default;

TLockRec TLock::LockRec() const
{
    return FLockItem->LockRec();
}

bool TLock::CreateLock(std::unique_ptr<TLock>& Lock, TLockTypes LockType, const QString& Param)
{
    // A lock already in the caller's handle is released before the new one is requested.
    Lock.reset();
    const TLockEngineClass& engine = GetLockEngineClass();
    std::unique_ptr<TLockBase> item;
    if (!engine.CreateLock(item, LockType, Param))
        return false;
    Lock.reset(new TLock(std::move(item)));
    return true;
}

void TLock::DeleteAllUserLocks()
{
    GetLockEngineClass().DeleteAllUserLocks();
}

bool TLock::Available()
{
    GetLockEngineClass();
    return TLockBase::Available();
}

TMultiLock::TMultiLock() = default;

TMultiLock::~TMultiLock() = default;

bool TMultiLock::Lock(TLockTypes LockType, const QString& Param, bool ReallyLock)
{
    if (!ReallyLock)
        return true;
    if (FLock) {
        const TLockRec held = FLock->LockRec();
        if (held.LockType != LockType || held.Param != Param)
            throw EAssertionFailed(QStringLiteral("TMultiLock: re-entered with another lock type or parameter"));
    } else if (!TLock::CreateLock(FLock, LockType, Param)) {
        return false;
    }
    // Reached only with the lock held, so a refused or throwing attempt leaves the level unchanged
    // and needs no UnLock.
    ++FLevel;
    return true;
}

void TMultiLock::UnLock(bool ReallyLock)
{
    if (!ReallyLock)
        return;
    if (FLevel <= 0)
        throw EAssertionFailed(QStringLiteral("TMultiLock: unlocked more often than locked"));
    if (--FLevel == 0)
        FLock.reset();
}
