// Version 113.1: the dictionaries made again and the currency option
// questionnaire registered again with its product list.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/Repozit2Questionnaires.h"

ZELT_VERSION_STEP(113, 1)
{
    SetSchemaVersion(QStringLiteral("113.1"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v113/UPDATE_Z2181_DICTS.sql")));
    RegisterRepozit2Questionnaire(QStringLiteral("CM023"));
}
