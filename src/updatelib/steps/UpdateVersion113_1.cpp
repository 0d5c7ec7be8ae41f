// Version 113.1: the dictionaries made again and the currency option
// questionnaire registered again with its product list.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/Repozit2Questionnaires.h"

ZELT_VERSION_STEP(113, 1)
{
    SetSchemaVersion(QStringLiteral("113.1"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v111/UPDATE_2180_DICTS_2.sql")));
    RegisterRepozit2Questionnaire(QStringLiteral("CM023"));
}
