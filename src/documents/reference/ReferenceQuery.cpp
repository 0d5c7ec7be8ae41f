/*
 * Both functions append " limit 1" to the caller's statement and look only at whether the helper
 * query is empty, so a statement passed in must not end in its own limit or a semicolon.
 */
#include "documents/reference/ReferenceQuery.h"

#include "core/data/KvbTable.h"
#include "documents/lookups/HelperQuery.h"

QString FirstText(const QString& sql, const QVariantList& values, bool* exists)
{
    TKVBQuery& query = OpenHelperQuery(sql + QStringLiteral(" limit 1"), values);
    if (exists)
        *exists = !query.IsEmpty();
    return query.IsEmpty() ? QString() : query.Fields(0).AsString().trimmed();
}

bool HasRow(const QString& sql, const QVariantList& values)
{
    return !OpenHelperQuery(sql + QStringLiteral(" limit 1"), values).IsEmpty();
}
