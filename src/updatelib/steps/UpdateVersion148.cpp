// Version 148: settlement-place priorities per settlement place with an in-use
// flag, report form L of order 40, and the terminal report IS4BL.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"

ZELT_VERSION_STEP(148)
{
    SetSchemaVersion(QStringLiteral("148"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v148/FIX_365928.sql")));
    ExecuteInsertOrUpdate(
        QStringLiteral("insert into o_rep_forms (rep_form, order_type, description, version) select 'L', '40', %1, 1 "
                       "where not exists (select 1 from o_rep_forms where rep_form = 'L' and order_type = '40')")
            .arg(StepLiteral("Передача информации об остатках ценных бумаг по индивидуальному счету в ICSD")),
        QString());
    ExecuteInsertOrUpdate(QStringLiteral("insert into terminal_reports (order_type_id, report_form) select null, 'IS4BL' "
                                         "where not exists (select 1 from terminal_reports where report_form = 'IS4BL')"),
                          QString());
}
