// Version 52: files whose body moved to the archive are marked archived; the
// print form 61 of order 63; the history and file pages of the transit
// descriptors and the covering-letter print form's row.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/TransitFilePages.h"

ZELT_VERSION_STEP(52)
{
    SetSchemaVersion(QStringLiteral("52"), true);
    ExecuteStatement(QStringLiteral("update files set archived = 'Y' where archived ='N' and File_body is null and FILE_ID in "
                                    "(select file_id from files_arh) "));
    ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_templates (print_form_id) values (61)"), QString());
    ExecuteStatement(QStringLiteral("update order_descriptors set print_form_id = 61 where order_desc_id = 148"));
    ExecuteStatement(QStringLiteral("delete from rpt_rel_od where order_desc_id = 148"));
    ExecuteStatement(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive) values (148, 61, 'Y')"));
    AddTransitFilePagesAndCoverLetterForm();
}
