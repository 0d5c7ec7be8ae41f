/*
 * Supplies the schema for the mapper's database tests and an IDBContext decorator that journals a
 * call before forwarding it. An entry therefore stays in the journal even when the inner context
 * throws.
 */
#include "OrmDatabaseTest.h"

#include "OrmTestClasses.h"

QString OrmDatabaseTest::Schema() const
{
    return QString::fromUtf8(kOrmSchema);
}

// Takes ownership of the inner context but keeps only a reference to the journal, which must
// outlive this object.
TRecordingContext::TRecordingContext(std::unique_ptr<IDBContext> inner, QStringList& journal)
    : m_inner(std::move(inner)), m_journal(journal)
{
}

void TRecordingContext::BeginTransaction()
{
    m_journal << QStringLiteral("BEGIN");
    m_inner->BeginTransaction();
}

void TRecordingContext::CommitTransaction()
{
    m_journal << QStringLiteral("COMMIT");
    m_inner->CommitTransaction();
}

void TRecordingContext::RollbackTransaction()
{
    m_journal << QStringLiteral("ROLLBACK");
    m_inner->RollbackTransaction();
}

void TRecordingContext::Execute(const IDBCommand& command)
{
    m_journal << Describe(command);
    m_inner->Execute(command);
}

std::shared_ptr<IDBDataReaderEnumerable> TRecordingContext::Open(const IDBCommand& command)
{
    m_journal << Describe(command);
    return m_inner->Open(command);
}

QString TRecordingContext::Describe(const IDBCommand& command)
{
    QStringList params;
    // A parameter a holding 1 and an invalid b give "[a=1; b=NULL]", and no parameters give "[]".
    for (const TDBParam& p : command.GetParams())
        params << p.first + QLatin1Char('=') + (p.second.isValid() ? p.second.toString() : QStringLiteral("NULL"));
    return command.GetSQL() + QStringLiteral(" [") + params.join(QStringLiteral("; ")) + QLatin1Char(']');
}
