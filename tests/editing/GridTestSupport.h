#pragma once

// Small in-memory datasets for the grid and filter tests.

#include "core/data/KVBClientDataSet.h"

#include <QStringList>
#include <QVariant>

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "QStringPrinter.h"

// An open client dataset with the fields (name, type, size) and the rows.
inline std::unique_ptr<TKVBClientDataSet> MakeRows(const std::vector<TFieldDef>& fields,
                                                   const std::vector<QVariantList>& rows)
{
    auto ds = std::make_unique<TKVBClientDataSet>();
    ds->SetName(QStringLiteral("qRows"));
    ds->FieldDefs() = fields;
    ds->CreateDataSet();
    for (const QVariantList& row : rows) {
        ds->Append();
        for (int i = 0; i < row.size(); ++i)
            if (row[i].isValid())
                ds->Fields(i).SetValue(row[i]);
        ds->Post();
    }
    ds->First();
    return ds;
}

inline TFieldDef Def(const char* name, TFieldType type, int size = 0)
{
    TFieldDef d;
    d.name = QString::fromUtf8(name);
    d.type = type;
    d.size = size;
    return d;
}

// The values of one field in the rows shown, joined by ",".
inline QString ShownValues(TDataSet& ds, const QString& field)
{
    QStringList values;
    const int saved = ds.RecNo();
    for (ds.First(); !ds.Eof(); ds.Next())
        values << ds.FieldByName(field).AsString();
    if (saved > 0 && saved <= ds.RecordCount())
        ds.SetRecNo(saved);
    return values.join(QLatin1Char(','));
}
