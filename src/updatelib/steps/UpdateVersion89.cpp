// Version 89: the format versions of version 88 registered once more, and the
// Moscow service place named after the depository's current name.
#include "updatelib/VersionStep.h"

#include "CheckProcedures.h"
#include "FormatVersions325To334.h"
#include "StepSupport.h"
#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(89)
{
    SetSchemaVersion(QStringLiteral("89"), true);
    RunCheckProcedureScript();
    RegisterFormatVersions325To332();
    RegisterFormatVersions333And334();
    // Only the description the place was first given (the same words with the
    // depository's earlier abbreviation) is replaced; one the user wrote stays.
    ExecuteTolerant(QStringLiteral("update o_serv_place set description = %1 where servplace = 'M' and "
                                   "description like 'Москва (%)' and description <> %1")
                        .arg(StepLiteral("Москва (КВБ)")));
}
