// Version 101.2: two withdrawn certificates of the depository go.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(101, 2)
{
    SetSchemaVersion(QStringLiteral("101.2"), true);
    ExecuteStatement(QStringLiteral("delete from certificates where person_code = 'VIDORIR' and "
                                    "(key_id = '4535UVIWPZ62' or key_id = '7458GZ0Y5V25') "));
}
