#include "documents/reference/CorpActionOrders.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "documents/reference/ReferenceQuery.h"

#include <QStringList>

#include <memory>

namespace {

// The first column of every row, comma-separated.
QString IdList(const QString& sql, const QVariantList& values)
{
    const std::unique_ptr<TKVBQuery> query = OpenParamQuery(sql, values);
    QStringList ids;
    for (query->First(); !query->Eof(); query->Next())
        ids << query->Fields(0).AsString().trimmed();
    return ids.join(QLatin1Char(','));
}

} // namespace

int GetCorpActionIdByDocId(int docId)
{
    return FirstText(QStringLiteral("select corp_action_id from ol_corp_actions where doc_id = :P0"), {docId}).toInt();
}

QString GetOwnerListOrderDocIds(const QString& reference, const QString& accountCode)
{
    // An empty account stands for every account.
    return IdList(QStringLiteral("select o.doc_id from ol_order62 o where o.corporate_action_reference_kvb = :P0 "
                                 "and (coalesce(:P1, '') = '' or o.account_code = :P2) "
                                 "union "
                                 "select o.doc_id from order63 o where o.reference = :P3 "
                                 "and (coalesce(:P4, '') = '' or o.depo_acc_code = :P5) "
                                 "order by 1"),
                  {reference, accountCode, accountCode, reference, accountCode, accountCode});
}

QString GetCorpActionReportDocIds(const QString& orderDocIds, const QString& reference, const QString& accountCode)
{
    // The order ids travel as one text, split on the server, so that nothing
    // of them is pasted into the statement.
    const QString answers =
        IdList(QStringLiteral("select r.doc_id from reports r "
                              "where r.order_doc_id = any(string_to_array(nullif(:P0, ''), ',')::integer[]) "
                              "union "
                              "select a.doc_id from ol_advice a where a.reference = :P1 "
                              "and (coalesce(:P2, '') = '' or a.depo_acc_c = :P3) "
                              "order by 1"),
               {orderDocIds, reference, accountCode, accountCode});
    return answers.isEmpty() ? QStringLiteral("-1") : QStringLiteral("-1,") + answers;
}
