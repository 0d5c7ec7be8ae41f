#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <chrono>
#include <mutex>

// Holds the crypto facade's lock for a scope. The main thread keeps
// delivering events (not the user's input) while it waits, so that a message
// the exchange worker shows through it while holding the lock gets answered.
class TCryptoFacadeLock
{
public:
    explicit TCryptoFacadeLock(std::recursive_timed_mutex& mutex) : m_mutex(mutex)
    {
        if (!OnMainThread()) {
            m_mutex.lock();
            return;
        }
        while (!m_mutex.try_lock_for(std::chrono::milliseconds(20)))
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~TCryptoFacadeLock() { m_mutex.unlock(); }
    TCryptoFacadeLock(const TCryptoFacadeLock&) = delete;
    TCryptoFacadeLock& operator=(const TCryptoFacadeLock&) = delete;

    // The calling thread is the application's main thread.
    static bool OnMainThread()
    {
        const QCoreApplication* app = QCoreApplication::instance();
        return app != nullptr && QThread::currentThread() == app->thread();
    }

private:
    std::recursive_timed_mutex& m_mutex;
};
