// Version 105.3: the deal types of a reporting person with the aggregated
// report of short contracts, and a client may no longer change a master
// agreement questionnaire.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RepozitRegistration.h"

ZELT_VERSION_STEP(105, 3)
{
    SetSchemaVersion(QStringLiteral("105.3"), true);
    WriteRepozitDictionary({{QStringLiteral("ALLD"), QString::fromUtf8("все договора")},
                            {QStringLiteral("REPO"), QString::fromUtf8("договора репо")},
                            {QStringLiteral("SWAP"), QString::fromUtf8("договора своп")},
                            {QStringLiteral("DLS4"),
                             QString::fromUtf8("сведения о договорах со сроком исполнения менее 4 дней (агрегированный отчет)")}},
                           QStringLiteral("rep_dfi_type_et"));
    ExecuteStatement(QStringLiteral("update\r\n  rpz_allow_action\r\nset\r\n  f_client = 'N'\r\nwhere\r\n  doc_version_id = 66\r\n"
                                    "  and action = 'RERE'"));
}
