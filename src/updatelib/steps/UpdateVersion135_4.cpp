// Version 135.4: the XML of order 18 in versions 4 and 5 (the section and the
// correspondent's section).
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RegistrationPatterns.h"

// Stores two further XML versions of order 18 under the one name MF018, without binding either to
// a descriptor.
ZELT_VERSION_STEP(135, 4)
{
    SetSchemaVersion(QStringLiteral("135.4"), true);
    // The version is given twice, as the number 4 and as the text "4"; the two must be kept in
    // step.
    StoreXmlTemplate(
        QStringLiteral("MF018"),
        QStringLiteral("<MF018><#deponent_c><#dep_acc_c><#sec_c><#con_code><#con_acc_c><#con_sec_c><#obligation_type>"
                       "<#exposure_num><#termntn_dt type=DATE><#termntn_flag><#repo_rate type=NUMBER><#threshold "
                       "type=NUMBER><#elig_type><#TEMPLATE name=SECURITIES18 node=securities relationship=child>"
                       "<#add_info></MF018>"),
        4, QStringLiteral("4"));
    // Version 5 is version 4 with two more fields: section_id at the very start and corr_sec_id
    // right after con_sec_c.
    StoreXmlTemplate(
        QStringLiteral("MF018"),
        QStringLiteral("<MF018><#section_id><#deponent_c><#dep_acc_c><#sec_c><#con_code><#con_acc_c><#con_sec_c>"
                       "<#corr_sec_id><#obligation_type><#exposure_num><#termntn_dt type=DATE><#termntn_flag>"
                       "<#repo_rate type=NUMBER><#threshold type=NUMBER><#elig_type><#TEMPLATE name=SECURITIES18 "
                       "node=securities relationship=child><#add_info></MF018>"),
        5, QStringLiteral("5"));
}
