#pragma once

#include <QString>

// The owner-list orders of a corporate action and the documents that answer
// them, as the corporate action's window reads them.

// The corp_action_id of a corporate-action document; 0 when the document is
// no corporate action.
int GetCorpActionIdByDocId(int docId);
// The ids of the order-62 and order-63 documents of the corporate action's
// reference (of that one account when one is given), in ascending order,
// comma-separated; empty when there is none.
QString GetOwnerListOrderDocIds(const QString& reference, const QString& accountCode);
// "-1" followed by the ids of the reports answering the orders (a
// comma-separated list of ids, as GetOwnerListOrderDocIds gives) and of the
// owner-list advices of the reference (of that account when one is given),
// comma-separated.
QString GetCorpActionReportDocIds(const QString& orderDocIds, const QString& reference, const QString& accountCode);
