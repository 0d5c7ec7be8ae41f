// Version 154.3: the numbered issuers list takes every issuer, also those
// without an FCSM code.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/ViewRebuild.h"

ZELT_VERSION_STEP(154, 3)
{
    SetSchemaVersion(QStringLiteral("154.3"), true);
    // An issuer of a transfer-agent contract that is also in the securities
    // directory is listed twice: once as such a contract's issuer ("Да"), once not.
    RebuildView(QStringLiteral("v_issuer_union"),
                QStringLiteral("create view v_issuer_union as\n"
                               "select t.*, row_number() over (order by t.fcsm_code) as row\n"
                               "from (\n"
                               "  select distinct i.fcsm_code, i.short_name, 'Нет' as ta_doc, i.name, i.ogrn,\n"
                               "         s.registrator_code as person_code\n"
                               "  from Issuers i inner join securities s on i.person_code = s.issuer_code\n"
                               "  union\n"
                               "  select fcsm_code, issuer_full_name, 'Да', issuer_full_name, '' as ogrn, person_code\n"
                               "  from ta_Issuers where in_use = 'Y'\n"
                               ") t"),
                true);
}
