// Version 102.5: the repository clients view over the persons again, and the
// pages of the confirmations and of the pending-forms report.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepRowPatterns.h"

ZELT_VERSION_STEP(102, 5)
{
    SetSchemaVersion(QStringLiteral("102.5"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v102/UPDATE_1570_5.sql")));
    struct Page {
        int desc;
        const char* uid;
        int page;
        int version;
    };
    const Page pages[] = {
        {360, "rpz_Anket_RF004", 0, 71}, {360, "history", 1, 71}, {362, "rpz_Anket_RF008", 0, 73},
        {362, "history", 1, 73},         {364, "rpz_Anket_RF009", 0, 75}, {364, "history", 1, 75},
        {374, "rpz_Report_RS012", 0, 85},
    };
    for (const Page& p : pages)
        AddOrderViewRow(p.desc, QString::fromLatin1(p.uid), p.page, p.version);
}
