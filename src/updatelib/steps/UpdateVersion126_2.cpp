// Version 126.2: the order-18M templates once more, and room in the details of
// owner-list advices: longer lists of numbers and accounts, an exact face value.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CollateralMarkingTemplates.h"

ZELT_VERSION_STEP(126, 2)
{
    SetSchemaVersion(QStringLiteral("126.2"), true);
    WriteCollateralMarkingTemplates();

    const QString table = QStringLiteral("ol_advice_detl");
    SetNVarCharColumnLength(table, QStringLiteral("LIST_OF_NO"), 1000, true);
    SetNVarCharColumnLength(table, QStringLiteral("LIST_OF_TA"), 1000, true);
    // Only a floating-point face value changes; text or decimal ones stay.
    if (GetColumnDataType(table, QStringLiteral("FACE_VALUE")) == cdtFloat)
        RetypeColumn(table, QStringLiteral("FACE_VALUE"), QStringLiteral("numeric(20, 2)"));
}
