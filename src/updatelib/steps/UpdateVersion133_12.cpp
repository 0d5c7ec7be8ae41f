// Version 133.12: the field template and the XML text of order 93 format 3 again.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/RegistrationPatterns.h"

ZELT_VERSION_STEP(133, 12)
{
    SetSchemaVersion(QStringLiteral("133.12"), true);
    StoreXmlTemplate(
        QStringLiteral("field"),
        QStringLiteral("<field><#depo_acc_c><#section_code tag=section_co><#field_code><#field_value></field>"), 3,
        QStringLiteral("3"));
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("xml93_3"));
}
