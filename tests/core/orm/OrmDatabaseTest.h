#pragma once

#include "core/orm/CoreDB.h"

#include "../DUTestSupport.h"

#include <QStringList>

// A database with the mapper's test tables and the thread's DU on its connection.
class OrmDatabaseTest : public DUDatabaseTest
{
protected:
    QString Schema() const override;
};

// A context that writes down what it is asked to do ("BEGIN", "COMMIT",
// "ROLLBACK", and each statement with its parameters) and passes it on.
class TRecordingContext : public IDBContext
{
public:
    TRecordingContext(std::unique_ptr<IDBContext> inner, QStringList& journal);
    void BeginTransaction() override;
    void CommitTransaction() override;
    void RollbackTransaction() override;
    void Execute(const IDBCommand& command) override;
    std::shared_ptr<IDBDataReaderEnumerable> Open(const IDBCommand& command) override;

    // "<sql> [name=value; ...]"
    static QString Describe(const IDBCommand& command);

private:
    std::unique_ptr<IDBContext> m_inner;
    QStringList& m_journal;
};
