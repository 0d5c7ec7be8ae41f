/*
 * Brings a text column to a given length, widening it at once but narrowing it only after a query
 * has found no longer value. Otherwise the column stays as it is and a warning lists the rows in
 * the way.
 */
#include "updatelib/steps/ColumnNarrowing.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

#include <QSqlQuery>
#include <QStringList>

namespace {

const int kRowsNamed = 20;

} // namespace

bool SetTextColumnLengthKeepingValues(const QString& table, const QString& column, int length,
                                      const QString& keyColumn)
{
    if (!TableExists(table) || !ColumnExists(table, column))
        return false;
    const int size = GetColumnSize(table, column);
    if (size == 0)
        return false;
    if (size == length)
        return true;
    if (size < length) {
        SetNVarCharColumnLength(table, column, length, true);
        return true;
    }

    // Null values give a null length and so count as fitting. The keys are sorted as text, so 10
    // comes before 9.
    QSqlQuery& tooLong = OpenQueryFmt(QStringLiteral("select %s::text from %s where length(%s) > %d order by 1"),
                                      {keyColumn, table, column, length});
    QStringList keys;
    int count = 0;
    while (tooLong.next()) {
        // Counting goes on past the limit: 25 long values give 20 keys, then "..." and the total
        // 25.
        if (count++ < kRowsNamed)
            keys << tooLong.value(0).toString();
    }
    CloseQuery();
    if (count == 0) {
        SetNVarCharColumnLength(table, column, length, false);
        return true;
    }
    if (count > kRowsNamed)
        keys << QStringLiteral("...");
    LogLine(QStringLiteral("[предупреждение] Поле %1.%2 оставлено длиной %3: значения длиннее %4 символов в строках "
                           "%5 = %6 (всего %7) не укорачиваются.")
                .arg(table, column)
                .arg(size)
                .arg(length)
                .arg(keyColumn, keys.join(QStringLiteral(", ")))
                .arg(count));
    return false;
}
