// Version 111.6: the references of the CM093 code written with Cyrillic
// letters, and the documents of the first repository generation archived.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/Repozit2Format30.h"

ZELT_VERSION_STEP(111, 6)
{
    SetSchemaVersion(QStringLiteral("111.6"), true);
    MoveCyrillicCm093References();
    ExecuteStatement(QStringLiteral("update documents set keep_status = 'ARCHIVE' "
                                    "where doc_type in ('REPOZIT', 'RPZTANKT') and keep_status = 'WORK'"));
}
