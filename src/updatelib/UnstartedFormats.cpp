#include "updatelib/UnstartedFormats.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

namespace {

struct TUnstartedFormat
{
    const char* operation;
    int descriptor;
};

const TUnstartedFormat kUnstartedFormats[] = {
    {"19/9", 211},
    {"07", 210},
    {"16/4", 117},
};

} // namespace

void ActivateUnstartedFormats()
{
    // A schema without the descriptors (a library of fewer steps) has no format to start.
    if (!ColumnExists(QStringLiteral("order_descriptors"), QStringLiteral("isactive")))
        return;
    const QString active = IsBooleanColumn(QStringLiteral("order_descriptors"), QStringLiteral("isactive"))
                               ? QStringLiteral("true")
                               : QStringLiteral("'Y'");
    for (const TUnstartedFormat& format : kUnstartedFormats)
        ExecuteStatement(QStringLiteral("update order_descriptors set isactive = %3 where order_desc_id = %1 "
                                        "and order_type_id = '%2' and not exists (select from order_descriptors o "
                                        "where o.order_type_id = '%2' and o.isactive = %3)")
                             .arg(format.descriptor)
                             .arg(QLatin1String(format.operation), active));
}
