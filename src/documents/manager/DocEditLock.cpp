#include "documents/manager/DocEditLock.h"

#include "core/locks/ZeltLocks.h"

#include <QString>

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
}

TDocEditLock::~TDocEditLock()
{
    if (m_taken)
        ThreadDocEditLock().UnLock(m_reallyLock);
}
