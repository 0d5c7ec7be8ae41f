#include "updatelib/UpdateContext.h"
#include "updatelib/VersionStep.h"
#include "updatelib/steps/JetStepHelpers.h"
#include "updatelib/steps/StepSupport.h"

// The sections of an account-opening order, the file archive table with the
// archive mark of the files, and the one destination of payments left.
ZELT_VERSION_STEP(4)
{
    SetSchemaVersion(QStringLiteral("4"), true);

    SetSectionAndPaymentSecuritySql();

    // Key names are unique per schema here, so each table's key carries the
    // table's name, as the migrated databases name theirs.
    ExecuteTolerant(QStringLiteral("CREATE TABLE files_arh (FILE_ID integer, FILE_BODY bytea, FILE_SIGN bytea, "
                                   "CONSTRAINT files_arh$PrimaryKey PRIMARY KEY (FILE_ID))"));

    ExecuteTolerant(QStringLiteral("ALTER TABLE files ADD COLUMN archived varchar(1)"));
    // Only files without a mark become "not archived": a file already moved to
    // the archive keeps its "Y" when the step runs again.
    ExecuteStatement(QStringLiteral("UPDATE files set ARCHIVED = 'N' where ARCHIVED is null"));

    ExecuteStatement(QStringLiteral("update o_dest_types set destination_name = 'Для выплаты доходов и денежных средств от "
                                    "погашения по еврооблигациям' where dest_type_id = '01'"));
    ExecuteStatement(QStringLiteral("delete from o_dest_types where dest_type_id <> '01'"));
}
