// Version 103.1: the objects of the report-conversion program that shares the
// database, and the repository's contract information list.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RepozitRegistration.h"

ZELT_VERSION_STEP(103, 1)
{
    SetSchemaVersion(QStringLiteral("103.1"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v103/UPDATE_VLEM.sql")));
    RegisterRepozitContractInfoList();
}
