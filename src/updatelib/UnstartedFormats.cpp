#include "updatelib/UnstartedFormats.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

namespace {

struct TUnstartedFormat
{
    const char* operation;
    int descriptor;
    // The operation's first format, which the calendar leaves active and
    // never moves off; 0 where the operation starts with no active format.
    int stuck = 0;
};

const TUnstartedFormat kUnstartedFormats[] = {
    {"19/9", 211},
    // The transfers with a counterparty of the 17 family: their format chain
    // begins with a switch from first formats no database of this library holds.
    {"17/0", 102},
    {"17/1", 103},
    {"17/2", 104},
    {"17/3", 105},
    {"17/6", 106},
    {"17/7", 107},
    {"17/20", 108},
    {"17/30", 109},
    // The intake and withdrawal 30 and 31: their first formats come with the
    // same unstarted switch.
    {"30", 112},
    {"31", 113},
    // The account and section questionnaires: their chain begins with first
    // formats no database of this library holds.
    {"01", 118},
    {"03", 119},
    {"90", 392},
    // The clients' and members' questionnaires start on their first formats,
    // which only the same unstarted chain would move.
    {"05", 390, 83},
    {"06", 511, 84},
    // The payment requisites and the money return: their first formats lie in
    // the same unstarted chain.
    {"07", 210},
    {"16/4", 117},
};

} // namespace

void ActivateUnstartedFormats()
{
    // A schema without the descriptors (a library of fewer steps) has no format to start.
    if (!ColumnExists(QStringLiteral("order_descriptors"), QStringLiteral("isactive")))
        return;
    const bool boolean = IsBooleanColumn(QStringLiteral("order_descriptors"), QStringLiteral("isactive"));
    const QString active = boolean ? QStringLiteral("true") : QStringLiteral("'Y'");
    const QString inactive = boolean ? QStringLiteral("false") : QStringLiteral("'N'");
    for (const TUnstartedFormat& format : kUnstartedFormats) {
        // Active are none of the operation's formats, or only its stuck first one.
        const QString startable =
            QStringLiteral("not exists (select from order_descriptors o where o.order_type_id = '%1' and "
                           "o.isactive = %2 and o.order_desc_id <> %3)")
                .arg(QLatin1String(format.operation), active)
                .arg(format.stuck);
        if (format.stuck != 0)
            ExecuteStatement(QStringLiteral("update order_descriptors set isactive = %1 where order_desc_id = %2 "
                                            "and order_type_id = '%3' and %4 and exists (select from "
                                            "order_descriptors n where n.order_desc_id = %5 and n.order_type_id = '%3')")
                                 .arg(inactive)
                                 .arg(format.stuck)
                                 .arg(QLatin1String(format.operation), startable)
                                 .arg(format.descriptor));
        ExecuteStatement(QStringLiteral("update order_descriptors set isactive = %1 where order_desc_id = %2 "
                                        "and order_type_id = '%3' and not exists (select from order_descriptors o "
                                        "where o.order_type_id = '%3' and o.isactive = %1)")
                             .arg(active)
                             .arg(format.descriptor)
                             .arg(QLatin1String(format.operation)));
    }
}
