/*
 * Ties the calling thread's document-edit lock to a scope: the constructor asks that thread's
 * multi-lock for it, and the destructor releases only what was granted.
 */
#include "documents/manager/DocEditLock.h"

#include "core/locks/ZeltLocks.h"

namespace {

TMultiLock& ThreadDocEditLock()
{
    thread_local TMultiLock lock;
    return lock;
}

} // namespace

TDocEditLock::TDocEditLock(int docId, bool reallyLock)
    : m_reallyLock(reallyLock), m_taken(ThreadDocEditLock().Lock(ltDocEdit, QString::number(docId), reallyLock))
{
    if (!m_taken)
        m_refusal = TLockBase::LastRefusal();
}

TDocEditLock::~TDocEditLock()
{
    if (m_taken)
        ThreadDocEditLock().UnLock(m_reallyLock);
}
