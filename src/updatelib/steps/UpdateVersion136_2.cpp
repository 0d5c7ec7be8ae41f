// Version 136.2: order 18 has no terminal report form MS018 any more; the
// registrar documents 5RESTR10 and 5RESTR20 are listed with the registrar's
// document flow.
#include "updatelib/VersionStep.h"

#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(136, 2)
{
    SetSchemaVersion(QStringLiteral("136.2"), true);
    // FIX_101480
    ExecuteStatement(QStringLiteral("delete from terminal_reports where report_form = 'MS018'"));
    for (const char* code : {"5RESTR10", "5RESTR20"})
        LinkDocCategoryToDocTypeCode(QStringLiteral("edoMarvetRegDocFlow"), QStringLiteral("TRANZIT"),
                                     QString::fromLatin1(code));
}
