// Version 110.4: the pledgee's identity documents, phones and e-mail
// addresses of an owner list come as text lines from functions of their own.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/OwnerListFormat2.h"

ZELT_VERSION_STEP(110, 4)
{
    SetSchemaVersion(QStringLiteral("110.4"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v110/UPDATE_RM_963.sql")));
    StoreOwnerListPrintSql(QStringLiteral("rep62_6_v2"), QStringLiteral("shhsecin.DBF"),
                           LoadScriptResource(QStringLiteral("steps/v110/rep62_6_v2.sql")));
    ExecuteInsertOrUpdate(QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) "
                                         "values (501, 'rep62_6_v2', 'RPT', 6)"),
                          QString());
}
