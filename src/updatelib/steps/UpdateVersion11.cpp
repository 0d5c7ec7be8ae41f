#include "updatelib/UpdateContext.h"
#include "updatelib/VersionStep.h"
#include "updatelib/steps/JetStepHelpers.h"

// Agreement numbers of 18 characters; outgoing documents are no longer signed
// by the outside signer.
ZELT_VERSION_STEP(11)
{
    SetSchemaVersion(QStringLiteral("11"), true);

    WidenTextColumn(QStringLiteral("accounts"), QStringLiteral("AGR_NUM"), 18);
    ExecuteStatement(QStringLiteral("update control set VARVALUE='NO' where VARNAME='EXT_SIGN_SEND'"));
}
