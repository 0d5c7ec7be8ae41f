// Version 68: versions 65 to 67 once more, each whole, and the registrar's
// report counter dated by the day only.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

extern "C" void UpdateVersion65();
extern "C" void UpdateVersion66();
extern "C" void UpdateVersion67();

ZELT_VERSION_STEP(68)
{
    UpdateVersion65();
    UpdateVersion66();
    UpdateVersion67();
    SetSchemaVersion(QStringLiteral("68"), true);
    ExecuteStatement(QStringLiteral("update s_counters set counter_date = date_trunc('day', counter_date) where counter_id = "
                                    "'RESTREP_NUM'"));
}
