// Version 61: the work of version 60 once more, then the yes/no columns that
// the desktop database kept as Booleans become one-letter flags "Y"/"N", and
// the users' property data a text without a length.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

extern "C" void UpdateVersion60();

namespace {

// A Boolean column becomes varchar(1) in place: TRUE reads "Y", FALSE and an
// empty value "N". The column keeps its place; its Boolean default goes.
void booleanToFlag(const QString& table, const QString& column)
{
    if (!IsBooleanColumn(table, column))
        return;
    DropColumnDefaultConstraint(table, column);
    ExecuteStatement(QStringLiteral("alter table %1 alter column %2 type varchar(1) using case when %2 then 'Y' else 'N' end")
                         .arg(table, column));
}

} // namespace

ZELT_VERSION_STEP(61)
{
    UpdateVersion60();
    SetSchemaVersion(QStringLiteral("61"), true);
    booleanToFlag(QStringLiteral("order_descriptors"), QStringLiteral("isactive"));
    booleanToFlag(QStringLiteral("order_checks"), QStringLiteral("required"));
    if (!IsMemoColumn(QStringLiteral("user_props"), QStringLiteral("prop_data")))
        RetypeColumnToMemo(QStringLiteral("user_props"), QStringLiteral("prop_data"));
}
