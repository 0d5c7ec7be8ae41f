/*
 * Retypes only after checking that the table and column exist, so a repeated call finds bigint and
 * does nothing.
 */
#include "updatelib/steps/BigintRetypes.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

void RetypeIntegerColumnToBigint(const QString& table, const QString& column)
{
    if (!TableExists(table) || !ColumnExists(table, column))
        return;
    if (GetColumnDataType(table, column) != cdtInteger)
        return;
    RetypeColumn(table, column, QStringLiteral("bigint"));
}
