#pragma once

#include "core/orm/CoreDB.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>

// The rows of one result, read whole.
struct TDBRecordset;

// The database context over one PostgreSQL connection (not owned).
class TADODBContext : public IDBContext
{
public:
    explicit TADODBContext(const QSqlDatabase& connection);

    // Opens the connection when closed; begins a transaction unless one is open on
    // the connection already (whoever began it, e.g. TZeltTransaction), which is joined.
    void BeginTransaction() override;
    // Only when BeginTransaction began the transaction.
    void CommitTransaction() override;
    void RollbackTransaction() override;
    // Runs the statement; each ":name" of its text takes the value of the parameter
    // of that name (names compared ignoring case; a name without a value is NULL,
    // a value without its name in the text is ignored).
    void Execute(const IDBCommand& command) override;
    // Runs the statement in the same way and answers its rows.
    std::shared_ptr<IDBDataReaderEnumerable> Open(const IDBCommand& command) override;

    // True when BeginTransaction found a transaction open and joined it.
    bool InTransaction() const { return FInTransaction; }

private:
    QSqlDatabase FConnection;
    bool FInTransaction = false;
};

// The rows of a result.
class TDBDataReaderList : public IDBDataReaderEnumerable
{
public:
    explicit TDBDataReaderList(std::shared_ptr<const TDBRecordset> recordset);
    std::unique_ptr<IDBDataReaderEnumerator> GetEnumerator() const override;

private:
    std::shared_ptr<const TDBRecordset> FRecordset;
};

// Walks the rows of a result (each enumerator on its own).
class TDBDataReaderEnumerator : public IDBDataReaderEnumerator
{
public:
    explicit TDBDataReaderEnumerator(std::shared_ptr<const TDBRecordset> recordset);
    bool MoveNext() override;
    void Reset() override;
    std::shared_ptr<IDBDataReader> GetCurrent() const override;

private:
    std::shared_ptr<const TDBRecordset> FDataSet;
    int FRow = -1;
    bool FReset = true;
};

// One row: its columns by exact name.
class TDBDataReader : public IDBDataReader
{
public:
    TDBDataReader(const QStringList& names, const QVector<QVariant>& values);
    QVariant GetValue(const QString& columnName) const override;

private:
    QVariantHash FDictionary;
};
