// Version 71: longer document numbers, the consent notice once more, and the
// print text of order 06.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/ConsentNoticeRegistration.h"
#include "updatelib/steps/Order06PrintSql.h"

ZELT_VERSION_STEP(71)
{
    SetSchemaVersion(QStringLiteral("71"), true);
    SetNVarCharColumnLength(QStringLiteral("documents"), QStringLiteral("doc_num"), 25, true);
    RegisterConsentNotice();
    RewriteOrder06PrintSql();
    SetNVarCharColumnLength(QStringLiteral("order36"), QStringLiteral("CLIENT_COD"), 25, true);
}
