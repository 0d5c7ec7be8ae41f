// Version 133.1: the report codes of orders 26 and 18/C, 18/B.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/ReportFormatRows.h"

ZELT_VERSION_STEP(133, 1)
{
    SetSchemaVersion(QStringLiteral("133.1"), true);
    for (const char* code : {"MS026", "MS18C", "MS18B"})
        RegisterDocTypeCodeInCategory(QStringLiteral("REPORT"), QString::fromLatin1(code),
                                      QStringLiteral("kvbReports"));
}
