// Version 47: the help page of the order-36 exchange variant.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(47)
{
    SetSchemaVersion(QStringLiteral("47"), true);
    ExecuteInsertOrUpdate(QStringLiteral("insert into help_files (help_id) values ('ORD36_VEXH')"), QString());
}
