// Version 128.1: three flags of order 19 may stay empty; the repository's
// product lists of schema 3.5.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RepositorySchemaSwitch.h"

ZELT_VERSION_STEP(128, 1)
{
    SetSchemaVersion(QStringLiteral("128.1"), true);
    const QString table = QStringLiteral("order19");
    for (const char* name : {"without_suo", "shift_term_dt", "keep_bad_sec"}) {
        const QString column = QLatin1String(name);
        // A column that already accepts null is passed over, so a second run leaves it untouched.
        // For the others the default constraint is dropped before the type changes, and the
        // not-null rule is lifted last, once the column is varchar(1).
        if (!IsNotNullColumn(table, column))
            continue;
        DropColumnDefaultConstraint(table, column);
        RetypeColumn(table, column, QStringLiteral("varchar(1)"));
        ExecuteStatement(QStringLiteral("alter table %1 alter column %2 drop not null").arg(table, column));
    }
    SetRepozitProductListA();
}
