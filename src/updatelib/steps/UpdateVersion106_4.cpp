// Version 106.4: the processing-status message of the second registrar format
// prints with that format's form.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(106, 4)
{
    SetSchemaVersion(QStringLiteral("106.4"), true);
    ExecuteStatement(QStringLiteral("update rpt_rel_od set print_form_id = 100 where order_desc_id = 411 and doc_version_id = 157"));
}
