#pragma once

#include <QString>

// The owner-list orders of a corporate action and the documents that answer
// them, as the corporate action's window and the owner lists read them.

// The corp_action_id of a corporate-action document; "Недействительный DocID
// (<id>)" when the document is no corporate action.
int GetCorpActionIdByDocId(int docId);
// "-1" followed by ",<doc_id>" of each order-62 and order-63 document of the
// corporate action's reference (of that one account when one is given), in
// ascending order.
QString GetOwnerListOrderDocIds(const QString& reference, const QString& accountCode);
// "-1" followed by ",<doc_id>" of each report answering the orders (a
// comma-separated list of ids, as GetOwnerListOrderDocIds gives; none when
// empty) or naming the reference (and the account when one is given) with a
// form of GS610, MA101 or a registered-list form (GS062, IS062, GS070), then
// of each notification of the reference.
QString GetCorpActionReportDocIds(const QString& orderDocIds, const QString& reference, const QString& accountCode);
