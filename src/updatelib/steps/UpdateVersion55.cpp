// Version 55: the exchange name of a blocking and the amounts of a notice's
// details wide enough for any amount.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(55)
{
    SetSchemaVersion(QStringLiteral("55"), true);
    AddColumn(QStringLiteral("ol_blocked"), QStringLiteral("spb_name varchar(60)"));
    for (const char* column : {"COUPON_VAL", "COUPON_RAT", "REDEM_VOL", "REDEM_VAL"})
        ChangeNVarCharColumnLength(QStringLiteral("ol_advice_detl"), QString::fromLatin1(column), 39, true);
}
