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
    const QSet<QString>& known = TableColumns(row.Table());
    for (const auto& [name, value] : row.Values()) {
        // A block reads what the file carries; a table that has no column for
        // it (the account holder's individual_type in the document's row)
        // does not keep it.
        if (!known.isEmpty() && !known.contains(name.toLower()))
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
