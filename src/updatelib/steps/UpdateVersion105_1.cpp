// Version 105.1: a client may no longer change a contract information list,
// and the request for its agreement reads the list's body table.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(105, 1)
{
    SetSchemaVersion(QStringLiteral("105.1"), true);
    ExecuteStatement(QStringLiteral("update\r\n  rpz_allow_action\r\nset\r\n  f_client = 'N'\r\nwhere\r\n  doc_version_id = 160\r\n"
                                    "  and action = 'RERE'"));
    ExecuteStatement(QStringLiteral("update order_descriptors set body_table = 'rpz_contract_info_list' where order_desc_id = 387"));
}
