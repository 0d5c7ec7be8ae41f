#include "ownerlists/services/CorpActionQueries.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/KVBADOQuery.h"
#include "documents/links/DocLinks.h"
#include "documents/lookups/HelperQuery.h"

#include <memory>

QString GetCorpActionSingleAccount(int corpActionId)
{
    const std::unique_ptr<TKVBQuery> accounts =
        OpenParamQuery(QStringLiteral("select distinct depo_acc_c as account_code from ol_corp_action_rests "
                                      "where rest_type = '1' and corp_action_id = :P0"),
                       {corpActionId}, {ftInteger});
    QString single;
    int found = 0;
    for (; !accounts->Eof(); accounts->Next()) {
        const QString account = accounts->FBNS(QStringLiteral("account_code"));
        if (account.size() > 1 && (account[1] == QLatin1Char('L') || account[1] == QLatin1Char('D'))) {
            single = account;
            ++found;
        }
    }
    return found == 1 ? single : QString();
}

QString GetCorpActionSecurityCode(int corpActionId)
{
    // The newest notification is the one of the latest report; one without a
    // report counts as the oldest.
    const QVariant notification =
        GetParamValue(QStringLiteral("select doc_id from ol_advice where corp_action_id = :P0 "
                                     "order by report_id desc nulls last, doc_id desc limit 1"),
                      {corpActionId}, {ftInteger});
    if (notification.isNull())
        return QString();
    const std::unique_ptr<TKVBQuery> securities = OpenParamQuery(
        QStringLiteral("select security_c from ol_advice_secur where doc_id = :P0 limit 2"), {notification}, {ftInteger});
    if (securities->Eof())
        return QString();
    const QString code = securities->FBNS(QStringLiteral("security_c"));
    securities->Next();
    if (!securities->Eof())
        return QString();
    const QVariant issueType = GetParamValue(
        QStringLiteral("select coalesce(issue_type, '') from v_kvb_securities where security_c = :P0 limit 1"), {code});
    // No row: a security the depository does not keep.
    if (issueType.isNull() || issueType.toString().trimmed() == QLatin1String("SHAR"))
        return QString();
    return code;
}

void SetCorpActionSecurityCode(int corpActionId)
{
    ExecParamSQL(QStringLiteral("update ol_corp_actions set security_code = :P0 where corp_action_id = :P1"),
                 {GetCorpActionSecurityCode(corpActionId), corpActionId}, {ftString, ftInteger});
}

int GetCorpActionIdByReference(const QString& reference)
{
    const QVariant id = GetParamValue(
        QStringLiteral("select corp_action_id from ol_corp_actions where reference = :P0 order by corp_action_id limit 1"),
        {reference});
    return id.isNull() ? -1 : id.toInt();
}

int GetCorpActionDocId(int corpActionId)
{
    const QVariant row = GetParamRecord(QStringLiteral("select doc_id from ol_corp_actions where corp_action_id = :P0"),
                                        {corpActionId}, {ftInteger});
    if (row.isNull())
        RaiseInvalidDocId(corpActionId);
    return row.toList().value(0).toInt();
}

QString GetCorpActionReference(int corpActionId)
{
    return GetParamValue(QStringLiteral("select reference from ol_corp_actions where corp_action_id = :P0"), {corpActionId},
                         {ftInteger})
        .toString();
}

void SetCorpActionCalcAcc(int corpActionId, const QString& accountCode, bool add)
{
    const int docId = GetCorpActionDocId(corpActionId);
    if (add)
        AddDocsInfoProc(docId, QStringLiteral("CALC_ACC"), accountCode, 1);
    else
        DeleteDocsInfoProc(docId, QStringLiteral("CALC_ACC"), accountCode);
}

void SetCorpActionReportNum(int corpActionId, const QString& reportNum, const QDateTime& reportDate)
{
    ExecParamSQL(QStringLiteral("update ol_corp_actions set rep_num = :P0, rep_date = :P1 where corp_action_id = :P2"),
                 {reportNum, reportDate.isValid() ? QVariant(reportDate) : QVariant(), corpActionId},
                 {ftString, ftDateTime, ftInteger});
}

namespace {

// "-1" followed by ",<id>" for each row's first column.
QString AppendIds(QString ids, TKVBQuery& rows)
{
    for (; !rows.Eof(); rows.Next())
        ids += QLatin1Char(',') + QString::number(rows.FBNI(QStringLiteral("doc_id")));
    return ids;
}

// The owner-list orders (order 62 and order 63) of the reference, of the
// account when one is given: "-1" and ",<doc_id>" for each.
QString OwnerListOrderDocIds(const QString& reference, const QString& accountCode);
// The reports answering those orders or naming the reference (of the account
// when one is given) with a form of GS610, MA101 or a registered-list form,
// and the notifications of the reference: "-1" and ",<doc_id>" for each.
QString CorpActionReportDocIds(const QString& orderDocIds, const QString& reference, const QString& accountCode);

} // namespace

namespace {

QString OwnerListOrderDocIds(const QString& reference, const QString& accountCode)
{
    const std::unique_ptr<TKVBQuery> rows =
        accountCode.isEmpty()
            ? OpenParamQuery(QStringLiteral("select doc_id from ol_order62 where corporate_action_reference_kvb = :P0 "
                                            "union select doc_id from order63 where reference = :P0 order by 1"),
                             {reference})
            : OpenParamQuery(QStringLiteral("select doc_id from ol_order62 where corporate_action_reference_kvb = :P0 "
                                            "and account_code = :P1 union select doc_id from order63 where reference = :P0 "
                                            "and depo_acc_code = :P1 order by 1"),
                             {reference, accountCode});
    return AppendIds(QStringLiteral("-1"), *rows);
}

QString CorpActionReportDocIds(const QString& orderDocIds, const QString& reference, const QString& accountCode)
{
    // The forms of the reports that name the reference themselves rather than answer an order.
    const QString forms = QStringLiteral("GS610,MA101,") + TReportWithXmlRegister::Forms().join(QLatin1Char(','));
    const QString byAccount = accountCode.isEmpty() ? QString() : QStringLiteral("and account_code = :P3");
    QVariantList values{orderDocIds, reference, forms};
    if (!accountCode.isEmpty())
        values << accountCode;
    QString ids = QStringLiteral("-1");
    {
        const std::unique_ptr<TKVBQuery> reports = OpenParamQuery(
            QStringLiteral("select distinct doc_id from reports where order_doc_id = any(string_to_array(:P0, ',')::integer[]) "
                           "or (reference = :P1 %1 and out_form = any(string_to_array(:P2, ','))) order by 1")
                .arg(byAccount),
            values);
        ids = AppendIds(ids, *reports);
    }
    const std::unique_ptr<TKVBQuery> advices =
        OpenParamQuery(QStringLiteral("select doc_id from ol_advice where reference = :P0 order by 1"), {reference});
    return AppendIds(ids, *advices);
}

} // namespace

int GetLastReportId(int corpActionId, const QString& accountCode, qint64 reportId)
{
    const QString reference = GetCorpActionReference(corpActionId);
    const QString docIds =
        CorpActionReportDocIds(OwnerListOrderDocIds(reference, accountCode), reference, accountCode);
    const std::unique_ptr<TKVBQuery> reports = OpenParamQuery(
        QStringLiteral("select r.report_id from reports r inner join documents d on r.doc_id = d.doc_id "
                       "where d.doc_id = any(string_to_array(:P0, ',')::integer[]) "
                       "and out_form not in ('GS001', 'GE062', 'GS610') and r.report_id is not null "
                       "order by r.report_id desc"),
        {docIds});
    if (reports->Eof() || reports->FieldByName(QStringLiteral("report_id")).Value().toLongLong() <= reportId)
        return lrNewest;
    for (; !reports->Eof(); reports->Next())
        if (reports->FieldByName(QStringLiteral("report_id")).Value().toLongLong() == reportId)
            return lrKnownButNewerExists;
    return lrNewerExists;
}

const QStringList& TReportWithXmlRegister::Forms()
{
    static const QStringList forms{QStringLiteral("GS062"), QStringLiteral("IS062"), QStringLiteral("GS070")};
    return forms;
}

QString TReportWithXmlRegister::ListReport()
{
    return QLatin1Char('\'') + Forms().join(QStringLiteral("','")) + QLatin1Char('\'');
}

bool TReportWithXmlRegister::IsReportWithXmlRegister(const QString& reportForm)
{
    return Forms().contains(reportForm);
}
