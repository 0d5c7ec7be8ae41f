// Version 102.1: the clearing method takes two letters, lost column defaults
// come back, the request for agreement gets the body tables of the
// questionnaires it carries, the repository messages get their history page,
// and two dictionaries are written again.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RepozitRegistration.h"
#include "updatelib/steps/StepRowPatterns.h"

ZELT_VERSION_STEP(102, 1)
{
    SetSchemaVersion(QStringLiteral("102.1"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v102/UPDATE_1570_1.sql")));

    const std::pair<int, const char*> bodies[] = {
        {373, "rpz_ma_reg_request"},       {380, "rpz_repo_request"},         {381, "rpz_repo_request"},
        {382, "rpz_swapcurrency_request"}, {383, "rpz_swapcurrency_request"}, {384, "rpz_clear_off_market"},
    };
    for (const auto& [desc, body] : bodies)
        ExecuteStatement(QStringLiteral("update order_descriptors set body_table = '%1' where order_desc_id = %2")
                             .arg(QLatin1String(body))
                             .arg(desc));

    const std::pair<int, int> history[] = {{355, 66}, {356, 67}, {357, 68}, {359, 70}, {361, 72},
                                           {363, 74}, {365, 76}, {366, 77}, {377, 88}, {378, 89}};
    for (const auto& [desc, version] : history)
        AddOrderViewRow(desc, QStringLiteral("history"), 1, version);

    WriteRepozitDictionary(DealStatusEntries(true), QStringLiteral("dealStatus_et"));
    WriteRepozitDictionary({{QStringLiteral("REPO"), QString::fromUtf8("договора репо")},
                            {QStringLiteral("SWAP"), QString::fromUtf8("договора своп")},
                            {QStringLiteral("ALLD"), QString::fromUtf8("все договора")}},
                           QStringLiteral("rep_dfi_type_et"));
}
