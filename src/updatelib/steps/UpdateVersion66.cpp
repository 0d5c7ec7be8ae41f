// Version 66: the registrar's report once more, and the date from which keys
// are encrypted with GOST 2001.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RestrReportRegistration.h"
#include "updatelib/steps/StepSupport.h"

ZELT_VERSION_STEP(66)
{
    SetSchemaVersion(QStringLiteral("66"), true);
    RegisterRestrReports();
    ExecuteInsertOrUpdate(QStringLiteral("insert into control (systemid, varname, varvalue, description) values('SYS', "
                                         "'GOST2001_SKZI_DT', '15.07.2008', %1)")
                              .arg(StepLiteral("Дата начала использования при шифровании ключей ГОСТ 2001")),
                          QString());
    ExecuteStatement(QStringLiteral("update control set VARVALUE = '15.07.2008' where VARNAME = 'GOST2001_SKZI_DT'"));
}
