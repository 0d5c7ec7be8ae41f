// Version 84: the questionnaire template of a legal entity carries the
// individual tax number after the tax number, and order 01's copy statement.
#include "updatelib/VersionStep.h"

#include "CatalogStatementOrMarker.h"
#include "RegistrationSetSupport.h"
#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(84)
{
    SetSchemaVersion(QStringLiteral("84"), true);
    UpsertXmlTemplate(
        QStringLiteral("AA001"),
        QStringLiteral("<AA001><#person_c><#short_name><#name type=STRING254><#full_latin_name type=STRING254><#latin_name>"
                       "<#country_c><#region_c><#num_reg type=STRING10><#inn><#iin><#own_bic><#sector_c><#ogrn_code>"
                       "<#ogrn_date type=DATE><#registr_c><#regist_dat type=DATE><#regist_org><#jury_addr><#post_addr>"
                       "<#telephone><#fax><#swift><#e_mail><#cor_rur><#cor_name type=STRING160><#cor_inn><#bank_name>"
                       "<#bank_city><#corr_bank><#bic><#add_info type=STRING254><#kpp><#serv_place><#client_typ>"
                       "<#org_form type=STRING254></AA001>"),
        3);
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("order01_cpy3"));
}
