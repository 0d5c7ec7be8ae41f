/*
 * Widens a column only when its declared size is positive and below the target; otherwise nothing
 * changes, and a NOT NULL on the column stays.
 */
#include "updatelib/steps/VersionStepRows.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

void WidenColumnNullable(const QString& table, const QString& column, int length)
{
    const int size = GetColumnSize(table, column);
    if (size <= 0 || size >= length)
        return;
    SetNVarCharColumnLength(table, column, length, true);
    ExecuteStatement(QStringLiteral("alter table %1 alter column %2 drop not null").arg(table, column));
}
