#pragma once

#include "core/data/SqlTrace.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

// Every statement sent to the server, on any connection, while it lives; the
// trace handler installed before is put back afterwards.
class StatementLog final : public ISqlTraceHandler
{
public:
    StatementLog() : m_previous(SetSqlTraceHandler(this)) {}
    ~StatementLog() override { SetSqlTraceHandler(m_previous); }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    void WillExecute(const QSqlDatabase&) override {}
    void ExecuteComplete(const QSqlDatabase&, const QString& command, const QSqlError&, QSqlQuery*) override
    {
        QMutexLocker lock(&m_mutex);
        m_commands << command;
    }
    void BeginTransComplete(const QSqlDatabase&) override {}
    void CommitTransComplete(const QSqlDatabase&) override {}
    void RollbackTransComplete(const QSqlDatabase&) override {}

    // The statements sent so far, in order.
    QStringList Commands()
    {
        QMutexLocker lock(&m_mutex);
        return m_commands;
    }

private:
    ISqlTraceHandler* m_previous;
    QMutex m_mutex;
    QStringList m_commands;
};
