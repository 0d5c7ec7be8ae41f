#include "core/data/SqlDialect.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/VersionStep.h"
#include "updatelib/steps/JetStepHelpers.h"

namespace {

struct AccountType
{
    const char* code;
    const char* name;
};

const AccountType kAccountTypes[] = {
    {"V", "Владелец"},
    {"N", "Номинальный держатель"},
    {"D", "Доверительный управляющий"},
    {"Z", "Залогодержатель"},
};

} // namespace

// The account types anew, the statuses that the document filter offers, and
// the report list of category 32 up to the codes beginning with 9.
ZELT_VERSION_STEP(7)
{
    SetSchemaVersion(QStringLiteral("7"), true);

    ExecuteStatement(QStringLiteral("delete from o_account_type"));
    for (const AccountType& t : kAccountTypes)
        ExecuteStatement(QStringLiteral("insert into o_account_type (account_type, type_name) values (%1, %2)")
                             .arg(TextToSQL(QString::fromUtf8(t.code)), TextToSQL(QString::fromUtf8(t.name))));

    ExecuteStatement(QStringLiteral("update doc_status set filtered = '1' where doc_status = 'PRCSD'"));
    ExecuteStatement(QStringLiteral("update doc_status set filtered = '1' where doc_status = 'RCVD'"));

    SetDocCategorySqlIfWritten(32, LoadScriptResource(QStringLiteral("steps/v7/category32.sql")).trimmed());
}
