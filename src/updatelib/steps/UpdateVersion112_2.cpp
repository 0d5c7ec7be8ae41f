// Version 112.2: the placeholder country "--" goes.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

// Deletes the row with code '--' from countries; on a database without it nothing changes.
ZELT_VERSION_STEP(112, 2)
{
    SetSchemaVersion(QStringLiteral("112.2"), true);
    ExecuteStatement(QStringLiteral("delete from countries where country_code = '--'"));
}
