// Version 138.2: the obligation orders 18/4, 18/5, 18/54 and 18/Z end their
// document chain with report MS018.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"

#include <QSqlQuery>

// For each order type, builds an existence test and an insert, and hands them over in two forms: a
// guarded SQL block and a callback that makes the same test through a query. Both forms share the
// same two strings, so they cannot drift apart, and a row already present is not inserted twice.
ZELT_VERSION_STEP(138, 2)
{
    SetSchemaVersion(QStringLiteral("138.2"), true);
    for (const char* orderType : {"18/4", "18/5", "18/54", "18/Z"}) {
        const QString type = StepLiteral(orderType);
        const QString lookup = QStringLiteral("from terminal_reports where order_type_id = %1 and report_form = 'MS018'").arg(type);
        const QString insert =
            QStringLiteral("insert into terminal_reports (order_type_id, report_form) values (%1, 'MS018')").arg(type);
        // Kept, the count travels with the insert.
        ExecuteOrKeepBlock(QStringLiteral("if not exists (select 1 %1) then\n%2;\nend if;").arg(lookup, insert),
                           [lookup, insert] {
                               // The count is read into a plain bool before CloseQuery, since q
                               // only refers to a query held elsewhere; the insert runs after it
                               // is closed.
                               QSqlQuery& q = OpenQuery(QStringLiteral("select count(*) ") + lookup);
                               const bool present = q.next() && q.value(0).toInt() > 0;
                               CloseQuery();
                               if (!present)
                                   ExecuteStatement(insert);
                           });
    }
}
