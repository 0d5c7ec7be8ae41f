/*
 * Runs bound statements for the admin code, taking each parameter's type from its value, and
 * builds the single-value read on the row read.
 */
#include "mainwindow/admin/RightsSql.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"

namespace {

// Gives one type per value in the same order, since the two lists are passed side by side and
// matched by position.
QVector<TFieldType> TypesOf(const QVariantList& params)
{
    QVector<TFieldType> types;
    for (const QVariant& value : params)
        types << (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong ? ftInteger : ftString);
    return types;
}

} // namespace

TSqlRows SelectRows(const QString& sql, const QVariantList& params)
{
    TSqlRows rows;
    const std::unique_ptr<TKVBQuery> query = OpenParamQuery(sql, params, TypesOf(params));
    for (query->First(); !query->Eof(); query->Next()) {
        QVariantList row;
        for (int i = 0; i < query->FieldCount(); ++i)
            row << query->Fields(i).Value();
        rows << row;
    }
    return rows;
}

QVariant SelectValue(const QString& sql, const QVariantList& params)
{
    const TSqlRows rows = SelectRows(sql, params);
    // The row list is tested first, because first() must not be called on an empty list.
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
}

void ExecuteBound(const QString& sql, const QVariantList& params)
{
    ExecParamSQL(sql, params, TypesOf(params));
}
