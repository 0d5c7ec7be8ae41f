#pragma once

#include <QString>

// The document-edit lock (ltDocEdit, parameter the document id in decimal)
// for the time a step works on a document. Each thread keeps one re-entrant
// multi-lock of its own, so the exchange worker thread and the main thread
// never share one; it holds one document at a time.
class TDocEditLock
{
public:
    // Takes the lock when reallyLock is set (without it nothing is locked and
    // the lock counts as taken). A refusal has been told to the user in the
    // main thread; elsewhere the lock service raises ELockException.
    TDocEditLock(int docId, bool reallyLock);
    // Releases one level when it was taken.
    ~TDocEditLock();
    TDocEditLock(const TDocEditLock&) = delete;
    TDocEditLock& operator=(const TDocEditLock&) = delete;

    bool Taken() const { return m_taken; }
    // Why the lock was refused, naming who holds the document; empty when taken.
    const QString& Refusal() const { return m_refusal; }

private:
    bool m_reallyLock;
    bool m_taken;
    QString m_refusal;
};
