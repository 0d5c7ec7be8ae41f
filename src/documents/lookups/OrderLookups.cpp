/*
 * Derives order validity from the type's order_codes row, checks order numbers for duplicates and
 * picks the status of imported documents. Each period reader runs the same statement afresh on the
 * thread's shared query and returns a plain value, so CalcOrderExpireDate can call them in turn
 * without holding a row.
 */
#include "documents/lookups/OrderLookups.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/SqlDialect.h"
#include "core/locks/ZeltLockUtil.h"
#include "documents/lookups/HelperQuery.h"

#include <algorithm>

namespace {

// The order_codes row of the type on the shared reading query.
TKVBQuery& OrderCodesRow(const QString& typeCode)
{
    return OpenHelperQuery(QStringLiteral("select period, hde_def_period, hde_max_period, f_calc_exec_period "
                                          "from order_codes where order_type_id = :P0"),
                           {typeCode});
}

} // namespace

int GetOrderPeriod(const QString& typeCode)
{
    TKVBQuery& row = OrderCodesRow(typeCode);
    if (row.IsEmpty())
        return 3;
    const int period = row.FBNI(QStringLiteral("period"));
    // Still reads the row opened above; no other lookup may run before this point.
    return period != 0 ? period : row.FBNI(QStringLiteral("hde_def_period"));
}

bool IsExecPeriodCalculated(const QString& typeCode)
{
    TKVBQuery& row = OrderCodesRow(typeCode);
    return !row.IsEmpty() && row.FBNS(QStringLiteral("f_calc_exec_period")) == QLatin1String("Y");
}

int GetOrderDefPeriod(const QString& typeCode)
{
    TKVBQuery& row = OrderCodesRow(typeCode);
    return row.IsEmpty() ? -1 : row.FBNI(QStringLiteral("hde_def_period"));
}

int GetOrderMaxPeriod(const QString& typeCode)
{
    TKVBQuery& row = OrderCodesRow(typeCode);
    return row.IsEmpty() ? -1 : row.FBNI(QStringLiteral("hde_max_period"));
}

QDateTime CalcOrderExpireDate(const QString& typeCode, const QDateTime& moment)
{
    // A type without a row does not count as calculated, so it takes GetOrderPeriod's 3 and
    // expires two days after the moment.
    const int days = IsExecPeriodCalculated(typeCode) ? GetOrderDefPeriod(typeCode) : GetOrderPeriod(typeCode);
    // The day of the moment is itself the first day of validity: a period of 5 adds 4 days.
    // Periods of 0 and -1 are both raised to 1 and add none.
    return moment.addDays(std::max(days, 1) - 1);
}

bool IsOrderNumberFree(const QString& orderNumber, int docId, const QDateTime& createDate)
{
    QString sql = QStringLiteral("select 1 from orders o, order_descriptors od where o.order_desc_id = od.order_desc_id "
                                 "and (o.CONTR_D_ID = :P0) and (o.CREATEDATE = %1)")
                      .arg(DateTimeToSQL(createDate));
    QVariantList values{orderNumber};
    // The condition and its value are added together, which keeps :P1 matched to the second entry
    // of the list. Without the exclusion a saved order would find itself and report its own number
    // as taken.
    if (docId >= 1) {
        sql += QStringLiteral(" and (o.DOC_ID <> :P1)");
        values << docId;
    }
    return !ExistsFmt(sql, values);
}

TDocStatus GetImportState()
{
    // A held lock decides alone; the control variable is then not read.
    if (LockTypeInUse(ltAutoIE))
        return TDocStatus::dsEdit;
    return DocStatusFromCode(GetControlVar(QStringLiteral("SYS"), QStringLiteral("IMPORT_STATE"),
                                           QStringLiteral("Состояние документов после импорта"), true,
                                           DocStatusToCode(TDocStatus::dsImport)));
}
