// Version 123.6: the earlier forms of the owner list's securities query, under
// the ids that older formats of the list still name.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/RegistrationSetSupport.h"

ZELT_VERSION_STEP(123, 6)
{
    SetSchemaVersion(QStringLiteral("123.6"), true);
    // Both queries are not written yet: they only fill a gap.
    UpsertSqlText(QStringLiteral("rep62_6_v1"), NotWrittenText(), QStringLiteral("shhsecin.DBF"));
    UpsertSqlText(QStringLiteral("rep62_6_v2"), NotWrittenText(), QStringLiteral("shhsecin.DBF"));
}
