// Version 128.1: three flags of order 19 may stay empty; the repository's
// product lists of schema 3.5.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RepositorySchemaSwitch.h"

#include <QSqlQuery>

namespace {

bool isNotNull(const QString& table, const QString& column)
{
    QSqlQuery& q = OpenQueryFmt(QStringLiteral("select is_nullable from information_schema.columns where table_schema = "
                                               "current_schema() and table_name = lower('%s') and column_name = lower('%s')"),
                                {table, column});
    const bool notNull = q.next() && q.value(0).toString() == QLatin1String("NO");
    CloseQuery();
    return notNull;
}

} // namespace

ZELT_VERSION_STEP(128, 1)
{
    SetSchemaVersion(QStringLiteral("128.1"), true);
    const QString table = QStringLiteral("order19");
    for (const char* name : {"without_suo", "shift_term_dt", "keep_bad_sec"}) {
        const QString column = QLatin1String(name);
        if (!isNotNull(table, column))
            continue;
        DropColumnDefaultConstraint(table, column);
        RetypeColumn(table, column, QStringLiteral("varchar(1)"));
        ExecuteStatement(QStringLiteral("alter table %1 alter column %2 drop not null").arg(table, column));
    }
    SetRepozitProductListA();
}
