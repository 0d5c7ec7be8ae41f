// Version 129.4: the common bottom of printed orders, and the print templates
// of requests stored again.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/RequestPrintTemplates.h"

ZELT_VERSION_STEP(129, 4)
{
    SetSchemaVersion(QStringLiteral("129.4"), true);
    StoreXmlTemplate(QStringLiteral("ORDER_BOTTOM_XSLT"),
                     QStringLiteral("<ORDER_BOTTOM_XSLT><#reg_n><#reg_dt type=DATETIME><#rejected><#sign_fio><#sign_pos>"
                                    "</ORDER_BOTTOM_XSLT>"),
                     1, QStringLiteral("1"));
    StoreRequest40PrintTemplate();
    StoreRequest4CPrintTemplate();
}
