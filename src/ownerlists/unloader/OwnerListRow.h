#pragma once

#include <QString>
#include <QVariant>

#include <deque>
#include <utility>
#include <vector>

// One new row of an owner-list table as a block reads it from a file: the
// table and the columns in the order they were read.
class TOwnerListRow
{
public:
    // Room for the columns of most rows, taken once.
    explicit TOwnerListRow(const QString& table) : FTable(table) { FValues.reserve(16); }

    const QString& Table() const { return FTable; }
    // Sets (or replaces) the column's value.
    void Set(const QString& column, const QVariant& value);
    bool Has(const QString& column) const;
    // The column's value; invalid when it was not set.
    QVariant Value(const QString& column) const;
    const std::vector<std::pair<QString, QVariant>>& Values() const { return FValues; }

private:
    QString FTable;
    std::vector<std::pair<QString, QVariant>> FValues;
};

// Where the rows a load makes go: every master row before the rows under it.
class TOwnerListRowSink
{
public:
    virtual ~TOwnerListRowSink() = default;
    virtual void Put(const TOwnerListRow& row) = 0;
    // Sends what the sink still holds; a load calls it once it has put its
    // last row. A sink that writes each row at once holds nothing.
    virtual void Flush() {}
};

// Whether the table has the column (case ignored); the columns are read once
// per process. A table whose columns cannot be read keeps every column.
bool OwnerListTableHasColumn(const QString& table, const QString& column);

// Writes each row at once with one insert of bound values; a database error
// stops the load with that error.
class TBoundInsertSink : public TOwnerListRowSink
{
public:
    void Put(const TOwnerListRow& row) override;
};

// The rows of one element being loaded, masters first: a block adds its row
// before it reads what hangs under it, and the rows go to the sink together
// once the element has been read whole, so a refused value leaves none of
// them behind. References to added rows stay valid.
class TOwnerListRows
{
public:
    TOwnerListRow& Add(const QString& table);
    void PutInto(TOwnerListRowSink& sink) const;
    const std::deque<TOwnerListRow>& Rows() const { return FRows; }

private:
    std::deque<TOwnerListRow> FRows;
};
