// Version 133.1: the report codes of orders 26 and 18/C, 18/B.
#include "updatelib/VersionStep.h"

#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/ReportFormatRows.h"

// Collects three report codes for kvbReports in one batch and runs it once at the end, so a
// further code must be added before Run.
ZELT_VERSION_STEP(133, 1)
{
    SetSchemaVersion(QStringLiteral("133.1"), true);
    TDocTypeCodeBatch codes;
    for (const char* code : {"MS026", "MS18C", "MS18B"})
        AddDocTypeCodeInCategory(codes, QStringLiteral("REPORT"), QString::fromLatin1(code), QStringLiteral("kvbReports"));
    codes.Run();
}
