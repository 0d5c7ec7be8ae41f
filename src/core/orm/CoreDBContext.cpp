/*
 * Runs the mapper's commands on a PostgreSQL connection and hands their results out as rows held
 * in memory. A command becomes a TOrmStatement, which pairs the named values with the statement's
 * placeholders and then either runs it or copies all its rows into a TDBRecordset. The list and
 * its enumerators share that recordset, so they stay usable after the statement is gone.
 * BeginTransaction must come before CommitTransaction or RollbackTransaction, because it sets the
 * flag that tells them whether the transaction is theirs to end.
 */
#include "core/orm/CoreDBContext.h"

#include "core/data/PgConnection.h"
#include "core/data/SqlDataSet.h"
#include "core/data/SqlTrace.h"

#include <QSqlError>

// The column names are held once for the whole result; values[i] of a row belongs to names[i].
struct TDBRecordset
{
    QStringList names;
    std::vector<QVector<QVariant>> rows;
};

namespace {

// A statement of the mapper on the connection: run as it stands (no table to write
// rows back to), its values bound by name.
class TOrmStatement : public TSqlDataSet
{
public:
    TOrmStatement(const QSqlDatabase& connection, const IDBCommand& command) : TSqlDataSet(connection)
    {
        const TPositionalSql positional = ToPositionalSql(command.GetSQL());
        m_sql = positional.text;
        const TDBParams params = command.GetParams();
        // One value is appended per entry of binds, in that order, so a name listed twice gets its
        // value twice. A name without a parameter keeps an invalid variant; of several parameters
        // with the same name the last one counts.
        for (const QString& name : positional.binds) {
            QVariant value;
            for (const TDBParam& p : params)
                if (p.first.compare(name, Qt::CaseInsensitive) == 0)
                    value = p.second;
            m_binds << value;
        }
    }

    void Run() { ExecuteStatement(m_sql, m_binds); }

    std::shared_ptr<TDBRecordset> Read()
    {
        // The rows are copied out before Close, so the recordset does not depend on this data set.
        Open();
        auto recordset = std::make_shared<TDBRecordset>();
        recordset->names = FieldNames();
        const int count = FieldCount();
        for (int row = 0; row < RecordCount(); ++row) {
            QVector<QVariant> values(count);
            for (int i = 0; i < count; ++i)
                values[i] = ValueAt(row, i);
            recordset->rows.push_back(std::move(values));
        }
        Close();
        return recordset;
    }

protected:
    void InternalOpen() override { ReadRows(m_sql, m_binds); }
    QString UpdateTableName() const override { return QString(); }

private:
    QString m_sql;
    QVector<QVariant> m_binds;
};

void ensureOpen(QSqlDatabase& db)
{
    // A connection that is already open is used as it is; the string setting is checked just after
    // opening it here.
    if (db.isOpen())
        return;
    if (!db.open())
        throw SqlErrorOf(db.lastError(), QString());
    RequireStandardConformingStrings(db);
}

} // namespace

TADODBContext::TADODBContext(const QSqlDatabase& connection) : FConnection(connection)
{
}

void TADODBContext::BeginTransaction()
{
    ensureOpen(FConnection);
    // True means joined, not begun here. The flag keeps the answer of the latest call, and the
    // commit and rollback below return early on it.
    FInTransaction = PgInTransaction(FConnection);
    if (FInTransaction)
        return;
    if (!FConnection.transaction())
        throw SqlErrorOf(FConnection.lastError(), QStringLiteral("BEGIN"));
    SqlTraceTransaction(FConnection, TSqlTransStep::Begin);
}

void TADODBContext::CommitTransaction()
{
    if (FInTransaction)
        return;
    if (!FConnection.commit())
        throw SqlErrorOf(FConnection.lastError(), QStringLiteral("COMMIT"));
    SqlTraceTransaction(FConnection, TSqlTransStep::Commit);
}

void TADODBContext::RollbackTransaction()
{
    if (FInTransaction)
        return;
    if (!FConnection.rollback())
        throw SqlErrorOf(FConnection.lastError(), QStringLiteral("ROLLBACK"));
    SqlTraceTransaction(FConnection, TSqlTransStep::Rollback);
}

void TADODBContext::Execute(const IDBCommand& command)
{
    ensureOpen(FConnection);
    TOrmStatement(FConnection, command).Run();
}

std::shared_ptr<IDBDataReaderEnumerable> TADODBContext::Open(const IDBCommand& command)
{
    ensureOpen(FConnection);
    // The statement lives until the end of this call, which is enough because Read answers a
    // complete copy.
    TOrmStatement statement(FConnection, command);
    return std::make_shared<TDBDataReaderList>(statement.Read());
}

TDBDataReaderList::TDBDataReaderList(std::shared_ptr<const TDBRecordset> recordset)
    : FRecordset(std::move(recordset))
{
}

std::unique_ptr<IDBDataReaderEnumerator> TDBDataReaderList::GetEnumerator() const
{
    return std::make_unique<TDBDataReaderEnumerator>(FRecordset);
}

TDBDataReaderEnumerator::TDBDataReaderEnumerator(std::shared_ptr<const TDBRecordset> recordset)
    : FDataSet(std::move(recordset))
{
}

bool TDBDataReaderEnumerator::MoveNext()
{
    if (!FDataSet)
        return false;
    // With two rows the calls give row 0, row 1, then False with FRow at 2, where it stays. An
    // empty result is False at once.
    const int count = int(FDataSet->rows.size());
    if (FReset) {
        FReset = false;
        FRow = 0;
    } else if (FRow < count) {
        ++FRow;
    }
    return FRow < count;
}

void TDBDataReaderEnumerator::Reset()
{
    FReset = true;
    // GetCurrent raises until MoveNext has been called again.
    FRow = -1;
}

std::shared_ptr<IDBDataReader> TDBDataReaderEnumerator::GetCurrent() const
{
    if (!FDataSet || FRow < 0 || FRow >= int(FDataSet->rows.size()))
        throw EDatabaseError(QStringLiteral("Нет текущей записи"));
    // The reader copies the row's values into its own dictionary, so it stays valid after the
    // enumerator moves on.
    return std::make_shared<TDBDataReader>(FDataSet->names, FDataSet->rows[size_t(FRow)]);
}

TDBDataReader::TDBDataReader(const QStringList& names, const QVector<QVariant>& values)
{
    // When two columns share a name, the later one replaces the earlier.
    for (int i = 0; i < names.size() && i < values.size(); ++i)
        FDictionary.insert(names[i], values[i]);
}

QVariant TDBDataReader::GetValue(const QString& columnName) const
{
    // An absent column gives an invalid variant, which the repository treats like NULL.
    return FDictionary.value(columnName);
}
