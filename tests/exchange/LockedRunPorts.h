#pragma once

#include "exchange/ports/ActionLog.h"
#include "exchange/ports/SystemMessages.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

// The run's action protocol and system messages for two runs of one process
// at once: the lines are kept under a lock, the messages dropped.
class TLockedActionLog final : public IActionLog
{
public:
    void AddToActionLog(const QString& line, bool) override
    {
        const QMutexLocker lock(&m_mutex);
        m_lines << line;
    }
    void ClearActionLog() override {}
    void CloseActionLog() override {}
    QStringList GetActionLogLines() override
    {
        const QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    int ShowExtMessage(const QString&, const QString&, int, bool, bool) override { return 1; }

private:
    QMutex m_mutex;
    QStringList m_lines;
};

class TLockedSystemMessages final : public ISystemMessages
{
public:
    void AddMessage(const QString&) override {}
    void AddTypedMessage(const QString&, TSystemMessageType) override {}
};
