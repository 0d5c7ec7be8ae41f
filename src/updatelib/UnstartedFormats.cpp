#include "updatelib/UnstartedFormats.h"

#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"

#include <QSqlQuery>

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

// The descriptor the cancelling order takes where the database has none:
// the one the version steps name for it when they bind its exchange format.
constexpr int kCancellingOrderDescriptor = 19;
// The depository orders' schema.
constexpr int kOrdersSchemaKey = 1;

bool rowExists(const QString& sql)
{
    QSqlQuery& q = OpenQueryFmt(sql, {});
    const bool found = q.next();
    CloseQuery();
    return found;
}

// The cancelling order 70: its format is one of those the workstation's first
// database held, so no version step makes its descriptor, though the steps
// bind its exchange template (GF070) and its body table. Without a descriptor
// no cancelling order can be loaded, written or checked against the orders'
// schema. It is made active, with its exchange template, the schema, its
// export statement and its page, where the database has no format of order 70
// at all; one it has is left as it is.
void createCancellingOrderFormat(const QString& active)
{
    if (!TableExists(QStringLiteral("order70")) || !ColumnExists(QStringLiteral("order_descriptors"), QStringLiteral("xml_schema_id"))
        || !ColumnExists(QStringLiteral("order_descriptors"), QStringLiteral("xml_template_id"))
        || !ColumnExists(QStringLiteral("xml_templates"), QStringLiteral("xml_version"))
        || !rowExists(QStringLiteral("select 1 from xml_templates where xml_template_name = 'GF070' and xml_version = '1'"))
        || rowExists(QStringLiteral("select 1 from order_descriptors where order_type_id = '70'")))
        return;
    const int id = rowExists(QStringLiteral("select 1 from order_descriptors where order_desc_id = %1")
                                 .arg(kCancellingOrderDescriptor))
                       ? 0
                       : kCancellingOrderDescriptor;
    ExecuteStatement(QStringLiteral("insert into order_codes (order_type_id, order_name, period) select '70', "
                                    "'Отмена поручения', 0 where not exists (select from order_codes where "
                                    "order_type_id = '70')"));
    ExecuteStatement(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, body_table, isactive, "
                                    "xml_template_id, xml_schema_id) select %1, '70', 'order70', %2, "
                                    "(select min(xml_template_id) from xml_templates where xml_template_name = 'GF070' "
                                    "and xml_version = '1'), %3")
                         .arg(id != 0 ? QString::number(id)
                                      : QStringLiteral("(select max(order_desc_id) + 1 from order_descriptors)"),
                              active)
                         .arg(kOrdersSchemaKey));
    QSqlQuery& q = OpenQueryFmt(QStringLiteral("select order_desc_id from order_descriptors where order_type_id = '70'"), {});
    const int descriptor = q.next() ? q.value(0).toInt() : 0;
    CloseQuery();
    if (!rowExists(QStringLiteral("select 1 from SQLs where sql_id = 'xml70'")))
        UpdateDocSqlFromCatalog(QStringLiteral("xml70"));
    ExecuteStatement(QStringLiteral("insert into sql_descriptors (order_desc_id, sql_id, sql_type, num) values "
                                    "(%1, 'xml70', 'XML', 0) on conflict do nothing")
                         .arg(descriptor));
    AddStandardOrderViews(descriptor, QStringLiteral("70_1"));
}

} // namespace

void ActivateUnstartedFormats()
{
    // A schema without the descriptors (a library of fewer steps) has no format to start.
    if (!ColumnExists(QStringLiteral("order_descriptors"), QStringLiteral("isactive")))
        return;
    const bool boolean = IsBooleanColumn(QStringLiteral("order_descriptors"), QStringLiteral("isactive"));
    const QString active = boolean ? QStringLiteral("true") : QStringLiteral("'Y'");
    const QString inactive = boolean ? QStringLiteral("false") : QStringLiteral("'N'");
    createCancellingOrderFormat(active);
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
