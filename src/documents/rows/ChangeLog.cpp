/*
 * Writes the document journal and reads back from it the status a document had before an error.
 * The reading relies on CHANGESTATUS rows holding the old code in p1 and the new one in p2, so
 * writers must keep that order.
 */
#include "documents/rows/ChangeLog.h"

#include "core/data/DBLib.h"
#include "core/data/SqlDialect.h"
#include "core/settings/ParamStores.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/lookups/BoundValues.h"

void AddChangeLog(int docId, int userId, const QString& eventId, const QString& p1, const QString& p2,
                  const QString& p3, const QString& p4, const QString& p5)
{
    // The time is an SQL expression put into the text, not a bound value, so :P2 is event_id and
    // p1 starts at :P3.
    ExecParamSQL(QStringLiteral("insert into s_change_log (doc_id, user_id, event_time, event_id, p1, p2, p3, p4, p5) "
                                "values (:P0, :P1, %1, :P2, :P3, :P4, :P5, :P6, :P7)")
                     .arg(SQLNow()),
                 {docId, userId, eventId, TextOrNull(p1), TextOrNull(p2), TextOrNull(p3),
                  TextOrNull(p4), TextOrNull(p5)});
}

int LoggedInUserId()
{
    TZELTParamStore* store = ParamStore();
    // Throws rather than returning a number that callers would take for a user id.
    if (!store)
        throw EAssertionFailed(QStringLiteral("Параметры программы не загружены"));
    return store->GetPBNI(QStringLiteral("UserID"));
}

TDocStatus StatusBeforePMError(int docId)
{
    // p2 <> p1 skips rows that set the error status again: after RECEIVED to PMERROR and then
    // PMERROR to PMERROR, the first row is used.
    const QVariant before = GetParamValue(QStringLiteral("select cl.p1 from s_change_log cl join (select max(log_id) as "
                                                         "log_id from s_change_log where doc_id = :P0 and event_id = "
                                                         "'CHANGESTATUS' and p2 = :P1 and p2 <> p1) tbl "
                                                         "on tbl.log_id = cl.log_id"),
                                          {docId, DocStatusToCode(TDocStatus::dsPMError)}, {ftInteger, ftString});
    const TDocStatus status = DocStatusFromCode(before.toString().trimmed());
    return status == TDocStatus::dsUnknown ? TDocStatus::dsReceived : status;
}
