/*
 * Answers questions about a corporate action and the documents around it by small bound
 * statements, and sets a few of its marks. No database answer is cached: a call reads the tables
 * as they stand, so a mark set before is seen by the next lookup in the same transaction. A
 * missing row is told in two ways, and callers depend on which: some functions raise the DocID
 * error, others return an empty text, -1 or false. Where a code must be unique, the lookup counts
 * the candidates and answers empty unless exactly one is left.
 */
#include "ownerlists/services/CorpActionQueries.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/KVBADOQuery.h"
#include "documents/links/DocLinks.h"
#include "documents/reference/CorpActionOrders.h"
#include "documents/lookups/HelperQuery.h"
#include "documents/reference/CorpActionAdvice.h"
#include "documents/rows/DocumentRows.h"

#include <memory>

namespace {

// The one account among the rows whose second character is L or D; empty
// when there is none or more than one.
QString SingleDepositoryAccount(TKVBQuery& accounts)
{
    // Counts matching rows, not different accounts, so the statements that feed it select
    // distinct. Accounts "ML01" and "MS02" give "ML01"; "ML01" and "MD02" give an empty text.
    QString single;
    int found = 0;
    for (; !accounts.Eof(); accounts.Next()) {
        const QString account = accounts.FBNS(QStringLiteral("account_code"));
        if (account.size() > 1 && (account[1] == QLatin1Char('L') || account[1] == QLatin1Char('D'))) {
            single = account;
            ++found;
        }
    }
    return found == 1 ? single : QString();
}

// The first column of the statement's one row; the DocID error with id when
// there is no row.
QVariant RequiredValue(const QString& sql, int id)
{
    // Reads the whole record and not the value: a row whose column is NULL then yields a null
    // value, while only a missing row raises the error.
    const QVariant row = GetParamRecord(sql, {id}, {ftInteger});
    if (row.isNull())
        RaiseInvalidDocId(id);
    return row.toList().value(0);
}

bool HasAnyRow(const QString& sql, const QVariantList& values)
{
    return !GetParamRecord(sql, values).isNull();
}

} // namespace

QString GetCorpActionSingleAccount(int corpActionId)
{
    const std::unique_ptr<TKVBQuery> accounts =
        OpenParamQuery(QStringLiteral("select distinct depo_acc_c as account_code from ol_corp_action_rests "
                                      "where rest_type = '1' and corp_action_id = :P0"),
                       {corpActionId}, {ftInteger});
    return SingleDepositoryAccount(*accounts);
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
    // Two rows are enough to tell one security from several. Rows are counted, so the same
    // security listed twice also makes the answer empty.
    const std::unique_ptr<TKVBQuery> securities = OpenParamQuery(
        QStringLiteral("select security_c from ol_advice_secur where doc_id = :P0 limit 2"), {notification}, {ftInteger});
    if (securities->Eof())
        return QString();
    const QString code = securities->FBNS(QStringLiteral("security_c"));
    securities->Next();
    if (!securities->Eof())
        return QString();
    // coalesce turns a NULL issue type into an empty text, which leaves null to mean that no row
    // was found; a security with an empty type passes and is returned.
    const QVariant issueType = GetParamValue(
        QStringLiteral("select coalesce(issue_type, '') from v_kvb_securities where security_c = :P0 limit 1"), {code});
    // No row: a security the depository does not keep.
    if (issueType.isNull() || issueType.toString().trimmed() == QLatin1String("SHAR"))
        return QString();
    return code;
}

void SetCorpActionSecurityCode(int corpActionId)
{
    // An empty answer is stored as well, so a code kept from an earlier notification does not
    // outlive it.
    ExecParamSQL(QStringLiteral("update ol_corp_actions set security_code = :P0 where corp_action_id = :P1"),
                 {GetCorpActionSecurityCode(corpActionId), corpActionId}, {ftString, ftInteger});
}

int GetCorpActionIdByReference(const QString& reference)
{
    // Should several corporate actions share the reference, the lowest id is taken, so repeated
    // calls agree.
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
    // Fetched first because it raises for an unknown corporate action, before any mark is touched.
    const int docId = GetCorpActionDocId(corpActionId);
    if (add)
        AddDocsInfoProc(docId, QStringLiteral("CALC_ACC"), accountCode, 1);
    else
        DeleteDocsInfoProc(docId, QStringLiteral("CALC_ACC"), accountCode);
}

void SetCorpActionReportNum(int corpActionId, const QString& reportNum, const QDateTime& reportDate)
{
    // An invalid date becomes a null value, so the report date of an earlier call is cleared and
    // not kept.
    ExecParamSQL(QStringLiteral("update ol_corp_actions set rep_num = :P0, rep_date = :P1 where corp_action_id = :P2"),
                 {reportNum, reportDate.isValid() ? QVariant(reportDate) : QVariant(), corpActionId},
                 {ftString, ftDateTime, ftInteger});
}

int GetLastReportId(int corpActionId, const QString& accountCode, qint64 reportId)
{
    const QString reference = GetCorpActionReference(corpActionId);
    // The document ids come back as one comma-separated text, which PostgreSQL splits into
    // integers below; so the list is bound as a single value however long it is.
    const QString docIds =
        GetCorpActionReportDocIds(GetOwnerListOrderDocIds(reference, accountCode), reference, accountCode);
    const std::unique_ptr<TKVBQuery> reports = OpenParamQuery(
        QStringLiteral("select r.report_id from reports r inner join documents d on r.doc_id = d.doc_id "
                       "where d.doc_id = any(string_to_array(:P0, ',')::integer[]) "
                       "and out_form not in ('GS001', 'GE062', 'GS610') and r.report_id is not null "
                       "order by r.report_id desc"),
        {docIds});
    // The first row is the newest by the descending order. With 30, 20 and 10 stored, 30 or 35
    // gives lrNewest, 20 gives lrKnownButNewerExists and 25 gives lrNewerExists; with nothing
    // stored any id is the newest.
    if (reports->Eof() || reports->FieldByName(QStringLiteral("report_id")).Value().toLongLong() <= reportId)
        return lrNewest;
    for (; !reports->Eof(); reports->Next())
        if (reports->FieldByName(QStringLiteral("report_id")).Value().toLongLong() == reportId)
            return lrKnownButNewerExists;
    // A report of an excluded form is not among the rows, so with a newer one stored it ends here
    // even when it is stored itself.
    return lrNewerExists;
}

const QStringList& TReportWithXmlRegister::Forms()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList forms{QStringLiteral("GS062"), QStringLiteral("IS062"), QStringLiteral("GS070")};
    return forms;
}

QString TReportWithXmlRegister::ListReport()
{
    // Gives 'GS062','IS062','GS070', which fits between the brackets of an SQL in list.
    return QLatin1Char('\'') + Forms().join(QStringLiteral("','")) + QLatin1Char('\'');
}

bool TReportWithXmlRegister::IsReportWithXmlRegister(const QString& reportForm)
{
    return Forms().contains(reportForm);
}

QString GetCorpActionReferenceByDocId(int docId)
{
    return RequiredValue(QStringLiteral("select reference from ol_corp_actions where doc_id = :P0"), docId).toString();
}

QString GetOrder62CorpActionReference(int docId)
{
    return GetParamValue(QStringLiteral("select corporate_action_reference_kvb from ol_order62 where doc_id = :P0"),
                         {docId}, {ftInteger})
        .toString();
}

int GetOrder62CorpActionId(int docId)
{
    // A missing order and an order without a corporate action both give -1.
    const QVariant id =
        GetParamValue(QStringLiteral("select corp_action_id from ol_order62 where doc_id = :P0"), {docId}, {ftInteger});
    return id.isNull() ? -1 : id.toInt();
}

bool IsOrder62Document(int docId)
{
    return HasAnyRow(QStringLiteral("select 1 from ol_order62 where doc_id = :P0"), {docId});
}

QString GetCorpActionCurrencyCode(int corpActionId)
{
    return RequiredValue(QStringLiteral("select currency_code from ol_corp_actions where corp_action_id = :P0"),
                         corpActionId)
        .toString()
        .trimmed();
}

bool CorpActionHasCalcAcc(int corpActionId)
{
    // Counts through the joined document, so an unknown corporate action gives 0 and thus false,
    // not an error.
    return GetParamValue(QStringLiteral("select count(*) from ol_corp_actions ca join docs_info di "
                                        "on di.info_type = 'CALC_ACC' and di.doc_id = ca.doc_id "
                                        "where ca.corp_action_id = :P0"),
                         {corpActionId}, {ftInteger})
               .toInt() > 0;
}

bool IsCorpActionAdviceGS161(int corpActionDocId)
{
    // The argument is the corporate action's document, from which its notification's document is
    // found first; the report form is then read by that document.
    const int advice = GetCorpActionAdviceDocId(corpActionDocId);
    return GetParamValue(QStringLiteral("select out_form from reports where doc_id = :P0"), {advice}, {ftInteger})
               .toString()
               .trimmed() == QLatin1String("GS161");
}

QString GetCorpActionAdviceNum(int corpActionDocId)
{
    return GetDocNum(GetCorpActionAdviceDocId(corpActionDocId));
}

QDateTime GetCorpActionAdviceDate(int corpActionDocId)
{
    return GetDocDate(GetCorpActionAdviceDocId(corpActionDocId));
}

bool CorpActionHasRegisterList(int corpActionId, const QString& accountCode)
{
    return HasAnyRow(QStringLiteral("select 1 from ol_register_list rl join ol_corp_actions ca on rl.doc_id = ca.doc_id "
                                    "where ca.corp_action_id = :P0 and rl.depo_acc_c = :P1 limit 1"),
                     {corpActionId, accountCode});
}

namespace {

QStringList RestSecurities(int corpActionId)
{
    const std::unique_ptr<TKVBQuery> rests = OpenParamQuery(
        QStringLiteral("select security_c from ol_corp_action_rests where corp_action_id = :P0"), {corpActionId},
        {ftInteger});
    QStringList codes;
    for (; !rests->Eof(); rests->Next())
        codes << rests->FBNS(QStringLiteral("security_c"));
    return codes;
}

} // namespace

QString GetCorpActionRestSecurities(int corpActionId)
{
    const QStringList codes = RestSecurities(corpActionId);
    // The empty case is kept apart because the joining would otherwise give two bare quotes, one
    // empty code, instead of no text.
    return codes.isEmpty() ? QString() : QLatin1Char('\'') + codes.join(QStringLiteral("','")) + QLatin1Char('\'');
}

bool CorpActionHasRestSecurity(int corpActionId, const QString& securityCode)
{
    // A whole code: "AB" is not a rest of "ABC".
    return RestSecurities(corpActionId).contains(securityCode);
}

bool CorpActionAccountHasRests(int corpActionId, const QString& accountCode)
{
    // SQL's <> does not hold for NULL, so a rest with no provision stored is not counted.
    return GetParamValue(QStringLiteral("select count(*) from ol_corp_action_rests where corp_action_id = :P0 "
                                        "and rest_type = '1' and depo_acc_c = :P1 and provision <> 'N'"),
                         {corpActionId, accountCode}, {ftInteger, ftString})
               .toInt() > 0;
}

QString GetCorpActionSingleAdviceAccount(int corpActionId, const QString& securityReference)
{
    // The join may meet one account through several securities; distinct folds these into one row,
    // as SingleDepositoryAccount counts rows.
    const std::unique_ptr<TKVBQuery> accounts = OpenParamQuery(
        QStringLiteral("select distinct r.depo_acc_c as account_code from ol_corp_action_rests r "
                       "join ol_advice_secur s on s.security_c = r.security_c "
                       "where r.rest_type = '1' and r.corp_action_id = :P0 and s.ref_sec = :P1"),
        {corpActionId, securityReference}, {ftInteger, ftString});
    return SingleDepositoryAccount(*accounts);
}

bool GetCorpActionReportNum(int corpActionId, QString& reportNum, QDateTime& reportDate)
{
    const QVariant row = GetParamRecord(
        QStringLiteral("select rep_num, rep_date from ol_corp_actions where corp_action_id = :P0"), {corpActionId},
        {ftInteger});
    if (row.isNull())
        return false;
    const QVariantList values = row.toList();
    // One of the two is enough: with a number but no date the result is true and the date invalid.
    // The outputs are assigned past the last exit with false.
    if (values.value(0).isNull() && values.value(1).isNull())
        return false;
    reportNum = values.value(0).toString();
    reportDate = values.value(1).toDateTime();
    return true;
}

bool ExistsExecutedOrder62(int docId, const QString& accountCode)
{
    const QString reference = GetParamValue(
        QStringLiteral("select corporate_action_reference_kvb from ol_order62 where doc_id = :P0"), {docId}, {ftInteger})
                                  .toString();
    // The order itself is left out by its id, so a check made after its own execution does not
    // find it.
    return GetParamValue(QStringLiteral("select count(*) from documents d join ol_order62 o62 on d.doc_id = o62.doc_id "
                                        "where o62.message_function = 'NEWM' and d.doc_status in ('EXECUTE') "
                                        "and d.doc_id <> :P0 and o62.corporate_action_reference_kvb = :P1 "
                                        "and o62.account_code = :P2"),
                         {docId, reference, accountCode}, {ftInteger, ftString, ftString})
               .toInt() != 0;
}
