/*
 * Answers two questions about a corporate action by bound queries and returns a value only when
 * the answer is unambiguous. No match, several matches or an excluded kind of security all give
 * the same empty string, so a caller cannot tell these cases apart.
 */
#include "ownerlists/CorpActionQueries.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"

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
        // The length test protects the read of the second character: "AL1" and "XD7" count, "BA2"
        // does not, and a one-character account is passed over.
        if (account.size() > 1 && (account[1] == QLatin1Char('L') || account[1] == QLatin1Char('D'))) {
            single = account;
            ++found;
        }
    }
    // The query is distinct, so one account held in several rests still counts once; two different
    // matching accounts make found 2 and the result empty.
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
    // Two rows are enough to tell one security from several, hence the limit.
    const std::unique_ptr<TKVBQuery> securities = OpenParamQuery(
        QStringLiteral("select security_c from ol_advice_secur where doc_id = :P0 limit 2"), {notification}, {ftInteger});
    if (securities->Eof())
        return QString();
    // The code has to be read before Next moves off the first row.
    const QString code = securities->FBNS(QStringLiteral("security_c"));
    securities->Next();
    if (!securities->Eof())
        return QString();
    // The coalesce keeps a listed security without an issue type apart from a missing row: a blank
    // type passes the test below and the code is returned.
    const QVariant issueType = GetParamValue(
        QStringLiteral("select coalesce(issue_type, '') from v_kvb_securities where security_c = :P0 limit 1"), {code});
    // No row: a security the depository does not keep.
    if (issueType.isNull() || issueType.toString().trimmed() == QLatin1String("SHAR"))
        return QString();
    return code;
}
