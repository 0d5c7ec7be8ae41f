// Version 152.4: state registration numbers of securities take 35 characters
// wherever the owner lists, the registrar's documents and the contractors'
// accounts keep them. A longer column keeps its length.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(152, 4)
{
    SetSchemaVersion(QStringLiteral("152.4"), true);
    const std::pair<const char*, const char*> columns[] = {
        {"contragentaccounts", "state_regi"},    {"ol_advice_secur", "state_regi"},
        {"ol_corp_action_rests", "state_regi"},  {"ol_order62_rest", "state_regi"},
        {"ol_advice_rests", "state_regi"},       {"ol_sec_balances", "state_reg_num"},
        {"pg_insttodeliver", "state_reg_num"},   {"pg_reqforstatement", "state_reg_num"},
    };
    for (const auto& [table, column] : columns)
        SetNVarCharColumnLength(QString::fromLatin1(table), QString::fromLatin1(column), 35, true);
}
