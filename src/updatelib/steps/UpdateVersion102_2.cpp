// Version 102.2: one rate column for repo deals (converted from the pilot
// layout), the clearing types written again and the questionnaire page of the
// repo confirmation.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RepozitRegistration.h"
#include "updatelib/steps/StepRowPatterns.h"

ZELT_VERSION_STEP(102, 2)
{
    SetSchemaVersion(QStringLiteral("102.2"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v102/UPDATE_1570_2.sql")));
    WriteRepozitDictionary(ClearSettlTypeEntries(), QStringLiteral("clear_settl_type_et"));
    AddOrderViewRow(358, QStringLiteral("rpz_Anket_RF003"), 0, 69);
}
