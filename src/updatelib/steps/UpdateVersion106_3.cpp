// Version 106.3: the information requests 40/44 print with the new print source
// and form 101 in place of form 83.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/FormatVersionCopies.h"

ZELT_VERSION_STEP(106, 3)
{
    SetSchemaVersion(QStringLiteral("106.3"), true);
    ExecuteStatement(QStringLiteral("update SQL_descriptors set SQL_ID = 'report40_5' where order_desc_id in (342, 343, 344, "
                                    "345) and SQL_TYPE = 'RPT'"));
    ExecuteStatement(QStringLiteral("update rpt_rel_od set isactive = 'N' where  order_desc_id in (342, 343, 344, 345)  and "
                                    "print_form_id = 83 and isactive = 'Y'"));
    for (int desc : {342, 343, 344, 345})
        LinkPrintForm(desc, 101, QStringLiteral("Y"));
}
