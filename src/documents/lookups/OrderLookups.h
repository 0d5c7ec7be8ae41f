#pragma once

#include "documents/codes/ZeltUtils.h"

#include <QDateTime>
#include <QString>

// How long orders of a type are valid, whether an order number is taken, and
// the status imported documents get.

// Days of validity: period when it is set and not 0, else hde_def_period; 3
// when the type has no order_codes row.
int GetOrderPeriod(const QString& typeCode);
// True when the type's execution period is calculated (f_calc_exec_period "Y").
bool IsExecPeriodCalculated(const QString& typeCode);
// hde_def_period; -1 when the type has no row.
int GetOrderDefPeriod(const QString& typeCode);
// hde_max_period, 0 when it is not set; -1 when the type has no row.
int GetOrderMaxPeriod(const QString& typeCode);
// The last day of validity of an order of the type made at the moment: the
// moment plus N - 1 days, keeping its time of day, N being the default period
// when the period is calculated, else GetOrderPeriod. A period below 1 (0, or
// none at all) counts as 1, so the expiry is never before the moment.
QDateTime CalcOrderExpireDate(const QString& typeCode, const QDateTime& moment);
// True when no order other than the document has this number (CONTR_D_ID)
// and this creation moment (CREATEDATE); a document id below 1 (not saved
// yet) excludes nothing.
bool IsOrderNumberFree(const QString& orderNumber, int docId, const QDateTime& createDate);
// The status of imported documents: TDocStatus::dsEdit while any workstation runs the
// automatic export and import, else the control variable SYS/IMPORT_STATE
// ("IMPORT" when it is missing or empty).
TDocStatus GetImportState();
