#include "documents/reference/CorpActionOrders.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "documents/lookups/HelperQuery.h"

#include <memory>

namespace {

// The forms of the reports that name the reference themselves rather than
// answer an order: GS610, MA101 and those carrying the registered list.
const char kReferenceForms[] = "GS610,MA101,GS062,IS062,GS070";

// ids followed by ",<id>" for the first column of every row.
QString AppendIds(QString ids, const QString& sql, const QVariantList& values)
{
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(sql, values);
    for (; !rows->Eof(); rows->Next())
        ids += QLatin1Char(',') + QString::number(rows->Fields(0).Value().toInt());
    return ids;
}

} // namespace

int GetCorpActionIdByDocId(int docId)
{
    const QVariant row = GetParamRecord(QStringLiteral("select corp_action_id from ol_corp_actions where doc_id = :P0"),
                                        {docId}, {ftInteger});
    if (row.isNull())
        RaiseInvalidDocId(docId);
    return row.toList().value(0).toInt();
}

QString GetOwnerListOrderDocIds(const QString& reference, const QString& accountCode)
{
    if (accountCode.isEmpty())
        return AppendIds(QStringLiteral("-1"),
                         QStringLiteral("select doc_id from ol_order62 where corporate_action_reference_kvb = :P0 "
                                        "union select doc_id from order63 where reference = :P0 order by 1"),
                         {reference});
    return AppendIds(QStringLiteral("-1"),
                     QStringLiteral("select doc_id from ol_order62 where corporate_action_reference_kvb = :P0 "
                                    "and account_code = :P1 union select doc_id from order63 where reference = :P0 "
                                    "and depo_acc_code = :P1 order by 1"),
                     {reference, accountCode});
}

QString GetCorpActionReportDocIds(const QString& orderDocIds, const QString& reference, const QString& accountCode)
{
    QString ids = QStringLiteral("-1");
    // The order ids travel as one text, split on the server, so that nothing
    // of them is pasted into the statement.
    if (!orderDocIds.isEmpty()) {
        const QString byAccount = accountCode.isEmpty() ? QString() : QStringLiteral("and account_code = :P3 ");
        QVariantList values{orderDocIds, reference, QString::fromLatin1(kReferenceForms)};
        if (!accountCode.isEmpty())
            values << accountCode;
        ids = AppendIds(ids,
                        QStringLiteral("select distinct doc_id from reports "
                                       "where order_doc_id = any(string_to_array(:P0, ',')::integer[]) "
                                       "or (reference = :P1 %1and out_form = any(string_to_array(:P2, ','))) order by 1")
                            .arg(byAccount),
                        values);
    }
    return AppendIds(ids, QStringLiteral("select doc_id from ol_advice where reference = :P0 order by 1"), {reference});
}
