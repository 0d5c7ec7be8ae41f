#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>

// A text the program (or a test) sets and any thread reads.
class TGuardedText
{
public:
    QString Get() const
    {
        QMutexLocker lock(&m_mutex);
        return m_value;
    }
    void Set(const QString& value)
    {
        QMutexLocker lock(&m_mutex);
        m_value = value;
    }

private:
    mutable QMutex m_mutex;
    QString m_value;
};
