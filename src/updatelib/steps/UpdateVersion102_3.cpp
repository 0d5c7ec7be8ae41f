// Version 102.3: obligation amounts as texts (converted from the pilot
// layout), and the swap and performance questionnaires on the group page.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepRowPatterns.h"

ZELT_VERSION_STEP(102, 3)
{
    SetSchemaVersion(QStringLiteral("102.3"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v102/UPDATE_1570_3.sql")));
    AddOrderViewRow(379, QStringLiteral("rpz_Anket_RF004"), 0, 90);
    AddOrderViewRow(379, QStringLiteral("rpz_Anket_RF010"), 0, 90);
}
