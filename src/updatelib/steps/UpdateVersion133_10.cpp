// Version 133.10: amendments to the margin and fair-value reports, and their
// output forms.
#include "updatelib/VersionStep.h"

#include "updatelib/RepozitDocuments.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RepozitEventModelLinks.h"
#include "updatelib/steps/StepSupport.h"

// Adds the amendment event model, relates it to CM092 and CM094, and then sets the output form of
// both codes. The model comes before the relations because they name it by its code.
ZELT_VERSION_STEP(133, 10)
{
    SetSchemaVersion(QStringLiteral("133.10"), true);
    AddRepozitEventsModel(QStringLiteral("kvbext:reportAmendment"), QString::fromUtf8("Изменения к отчёту"));
    RelateEventModelToOrderType(QStringLiteral("kvbext:reportAmendment"), QStringLiteral("CM092"));
    RelateEventModelToOrderType(QStringLiteral("kvbext:reportAmendment"), QStringLiteral("CM094"));
    const std::pair<const char*, const char*> outForms[] = {{"CM092", "kvbext:transfersAndExecution"},
                                                            {"CM094", "kvbext:markToMarketValuation"}};
    // Changes existing rows only, and only those of REPOZIT2; a code without such a row is passed
    // over without an insert.
    for (const auto& [type, form] : outForms)
        ExecuteStatement(QStringLiteral("update order_codes set out_form = %1 where order_type_id = %2 and doc_type = 'REPOZIT2'")
                             .arg(StepLiteral(form), StepLiteral(type)));
}
