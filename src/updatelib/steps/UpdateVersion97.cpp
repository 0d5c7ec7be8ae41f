// Version 97: the owner-list advice keeps longer codes, names and notes.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(97)
{
    SetSchemaVersion(QStringLiteral("97"), true);
    // Each column only grows: a wider one keeps its width and its values.
    const QString advice = QStringLiteral("ol_advice");
    SetNVarCharColumnLength(advice, QStringLiteral("r_d_code"), 12, true);
    SetNVarCharColumnLength(advice, QStringLiteral("c_t_code"), 12, true);
    SetNVarCharColumnLength(advice, QStringLiteral("c_t_name"), 255, true);
    SetNVarCharColumnLength(advice, QStringLiteral("add_info"), 1000, true);
}
