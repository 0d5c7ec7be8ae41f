// Version 123.1: the unit-purchase order 35/2 and the format of descriptor 510
// each offer exactly one print form.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/ReportFormatRows.h"

ZELT_VERSION_STEP(123, 1)
{
    SetSchemaVersion(QStringLiteral("123.1"), true);
    ReplacePrintFormLinks(518, 122);
    ReplacePrintFormLinks(510, 114);
}
