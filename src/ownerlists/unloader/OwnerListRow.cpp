#include "ownerlists/unloader/OwnerListRow.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"

#include <memory>

#include <QHash>
#include <QSet>
#include <QStringList>

namespace {

// The columns of a table in lower case, read once per process.
const QSet<QString>& TableColumns(const QString& table)
{
    static QHash<QString, QSet<QString>> columns;
    auto found = columns.find(table);
    if (found == columns.end()) {
        QSet<QString> names;
        const std::unique_ptr<TKVBQuery> query = OpenParamQuery(
            QStringLiteral("select lower(column_name) from information_schema.columns where table_schema = "
                           "current_schema() and table_name = lower(:P0)"),
            {table});
        for (; !query->Eof(); query->Next())
            names.insert(query->Fields(0).AsString());
        found = columns.insert(table, names);
    }
    return *found;
}

} // namespace

bool OwnerListTableHasColumn(const QString& table, const QString& column)
{
    // Asked for every value of every row a big load makes: the answers are
    // kept by the names as the blocks spell them.
    static QHash<QString, QHash<QString, bool>> answers;
    QHash<QString, bool>& ofTable = answers[table];
    const auto found = ofTable.constFind(column);
    if (found != ofTable.constEnd())
        return *found;
    const QSet<QString>& known = TableColumns(table);
    const bool has = known.isEmpty() || known.contains(column.toLower());
    ofTable.insert(column, has);
    return has;
}

void TOwnerListRow::Set(const QString& column, const QVariant& value)
{
    for (auto& [name, stored] : FValues)
        if (name == column) {
            stored = value;
            return;
        }
    FValues.emplace_back(column, value);
}

bool TOwnerListRow::Has(const QString& column) const
{
    for (const auto& value : FValues)
        if (value.first == column)
            return true;
    return false;
}

QVariant TOwnerListRow::Value(const QString& column) const
{
    for (const auto& [name, value] : FValues)
        if (name == column)
            return value;
    return QVariant();
}

void TBoundInsertSink::Put(const TOwnerListRow& row)
{
    QStringList columns;
    QStringList params;
    QVariantList values;
    for (const auto& [name, value] : row.Values()) {
        // A block reads what the file carries; a table that has no column for
        // it (the account holder's individual_type in the document's row)
        // does not keep it.
        if (!OwnerListTableHasColumn(row.Table(), name))
            continue;
        // The address's "index" column is an ordinary name to PostgreSQL.
        columns << name;
        params << QStringLiteral(":P%1").arg(values.size());
        values << value;
    }
    ExecParamSQL(QStringLiteral("insert into %1 (%2) values (%3)")
                     .arg(row.Table(), columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))),
                 values);
}

TOwnerListRow& TOwnerListRows::Add(const QString& table)
{
    FRows.emplace_back(table);
    return FRows.back();
}

void TOwnerListRows::PutInto(TOwnerListRowSink& sink) const
{
    for (const TOwnerListRow& row : FRows)
        sink.Put(row);
}
