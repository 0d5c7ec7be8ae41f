// Version 81: the advice-number counter dated to the day, the view of the
// order types that have an active format, and the fraction fields of the
// bank edition's registrar pages.
#include "updatelib/VersionStep.h"

#include "StepSupport.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"

ZELT_VERSION_STEP(81)
{
    SetSchemaVersion(QStringLiteral("81"), true);
    // The counter restarts by day: a date that carries a time of day is cut to
    // its midnight; a date without one stays as it is.
    ExecuteStatement(QStringLiteral("update s_counters set counter_date = date_trunc('day', counter_date) "
                                    "where counter_id = 'ASADVICE_NUM' and counter_date > date_trunc('day', counter_date)"));
    ExecuteTolerant(QStringLiteral("drop view q_order_codes"));
    ExecuteStatement(QStringLiteral("create view q_order_codes as SELECT oc.order_type_id, oc.ORDER_NAME FROM order_codes AS oc "
                                    "INNER JOIN order_descriptors AS od ON oc.order_type_id = od.order_type_id "
                                    "WHERE od.isactive = 'Y' "));
    for (const char* table : {"pg_InstToDeliver", "pg_ReqForStatement"}) {
        AddNVarCharColumn(QString::fromLatin1(table), QStringLiteral("fraction_denominator"), 34);
        AddNVarCharColumn(QString::fromLatin1(table), QStringLiteral("fraction_numerator"), 34);
    }
}
