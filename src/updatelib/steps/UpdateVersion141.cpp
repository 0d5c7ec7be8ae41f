// Version 141: format 5 of the obligation orders, the account of a meeting
// notification, and order 90's print forms with their print statement.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/DescriptorLinkRows.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/ObligationOrderFormat5.h"
#include "updatelib/steps/RegistrationPatterns.h"

ZELT_VERSION_STEP(141)
{
    SetSchemaVersion(QStringLiteral("141"), true);
    RegisterObligationOrdersFormat5();
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v141/UPDATE_3759.sql")));
    LinkPrintForm(392, 134, QStringLiteral("Y"));
    SetPrintFormLinkInactive(392, 93);
    LinkPrintForm(56, 134, QStringLiteral("Y"));
    SetPrintFormLinkInactive(56, 12);
    CatalogSqlText(QStringLiteral("report90_v6"));
    for (int desc : {392, 56, 178})
        AddSqlLink(desc, QStringLiteral("report90_v6"), QStringLiteral("RPT"), 1);
}
