/*
 * Builds the SQL of the corporate-action views from a form and replaces the views in the database.
 * The status rule is put together as text first and then set into q_corp_acts; q_docs_corp_acts
 * reads that result through a join, so a change to the rule reaches both. The server evaluates the
 * rule at each read, so the shown status moves on without any row being updated.
 */
#include "updatelib/steps/CorporateActionViews.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// The local deadline against the server's clock: before the finish day the
// stored status, on it before the finish time OLDELAY, else OLEXPIRE (also
// for an action without a local deadline).
const char* const kDeadlineStatus =
    "case when current_date < ca.cfinish_dat::date then d.doc_status "
    "when current_date = ca.cfinish_dat::date and localtime < ca.ctfinish_da::time then 'OLDELAY' "
    "else 'OLEXPIRE' end";

QString corpActsSql(CorpActsViewForm form)
{
    const QString deadline = QString::fromLatin1(kDeadlineStatus);
    // With a finish day of 10 March and a time of 15:00, a status under the rule is the stored one
    // on 9 March, OLDELAY on 10 March at 14:59 and OLEXPIRE from 15:00 on. The forms differ only
    // in which statuses come under it.
    const QString status = form == CorpActsViewForm::Version54
                               ? QStringLiteral("case when d.doc_status in ('OLNEW', 'OLPROGRESS') then %1 else d.doc_status end")
                                     .arg(deadline)
                               : QStringLiteral("case when d.doc_status = 'OLFINISH' then d.doc_status else %1 end").arg(deadline);
    // All values go in through one arg call, so text already inserted is not searched for
    // placeholders. A null finish date or time makes the whole finish_date null.
    return QStringLiteral("create view q_corp_acts as select d.doc_id, d.doc_date, d.keep_status, "
                          "to_char(ca.finish_dat, 'DD.MM.YYYY') || ' ' || ca.tfinish_da as finish_date, "
                          "case when ca.transf_pro = 'Y' then %1 else %2 end as transf_pro_desc, "
                          "case when ca.provision = 'M' then %3 when ca.provision = 'O' then %4 else %5 end as provision_desc, "
                          "%6 as doc_status%7 from ol_corp_actions ca inner join documents d on ca.doc_id = d.doc_id")
        .arg(StepLiteral("Да"), StepLiteral("Нет"), StepLiteral("Обязательно"), StepLiteral("Не обязательно"),
             StepLiteral("Не требуется"), status, QStringLiteral(", d.doc_read"));
}

QString docsCorpActsSql(CorpActsViewForm form)
{
    // The left join keeps documents that are no corporate action; they show their own status. A
    // CORPACT document without a row in q_corp_acts gets a null status.
    return QStringLiteral("create view q_docs_corp_acts as select d.doc_id as doc_id, d.doc_date as doc_date, "
                          "d.doc_type as doc_type, case when d.doc_type = 'CORPACT' then qa.doc_status else d.doc_status end "
                          "as doc_status, d.keep_status as keep_status, d.doc_num as doc_num%1 from %2 d "
                          "left join q_corp_acts as qa on d.doc_id = qa.doc_id")
        .arg(QStringLiteral(", d.doc_read as doc_read"),
             form == CorpActsViewForm::Version54 ? QStringLiteral("v_documents_ext") : QStringLiteral("documents"));
}

} // namespace

void ReplaceCorporateActionViews(CorpActsViewForm form)
{
    // The two document views stand on q_corp_acts: they go first and come back last.
    ExecuteTolerant(QStringLiteral("drop view if exists q_docs_corp_acts"));
    ExecuteTolerant(QStringLiteral("drop view if exists q_corp_act_docs_status"));
    ExecuteTolerant(QStringLiteral("drop view if exists q_corp_acts"));
    // q_corp_acts has to exist before q_docs_corp_acts can be created from it.
    ExecuteIfNotExists(corpActsSql(form));
    ExecuteIfNotExists(LoadScriptResource(QStringLiteral("ownerlist/q_corp_act_docs_status.sql")));
    ExecuteIfNotExists(docsCorpActsSql(form));
}
