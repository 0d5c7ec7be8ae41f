// Version 128.5: the meeting tables of an earlier build in their present
// shape, the related message's id of orders at its set length, and the status
// of orders confirmed for processing.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/ColumnNarrowing.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/MeetingDocumentsRegistration.h"
#include "updatelib/steps/StepSupport.h"

namespace {

void widen_v128_5(const char* table, const char* column, int length)
{
    const QString t = QLatin1String(table);
    const QString c = QLatin1String(column);
    if (TableExists(t) && ColumnExists(t, c))
        SetNVarCharColumnLength(t, c, length, true);
}

} // namespace

ZELT_VERSION_STEP(128, 5)
{
    SetSchemaVersion(QStringLiteral("128.5"), true);

    widen_v128_5("iso_bulletin_security_accounts", "balance", 20);
    widen_v128_5("iso_bulletin_questions", "cumulative_factor", 20);
    widen_v128_5("iso_voting_details", "for_count", 20);
    widen_v128_5("iso_voting_details", "against_count", 20);
    widen_v128_5("iso_voting_details", "abstain_count", 20);
    // The earlier build cut the count to 20 characters and emptied a longer
    // voting option; here a value that does not fit keeps its column's length.
    SetTextColumnLengthKeepingValues(QStringLiteral("iso_instructions"), QStringLiteral("security_count"), 20,
                                     QStringLiteral("instructions_id"));
    SetTextColumnLengthKeepingValues(QStringLiteral("iso_instructions"), QStringLiteral("vote_option"), 18,
                                     QStringLiteral("instructions_id"));

    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v128/UPDATE_3406_1.sql")));
    SetTextColumnLengthKeepingValues(QStringLiteral("orders"), QStringLiteral("contr_d_id"), 18, QStringLiteral("doc_id"));

    InsertOrKeep(QStringLiteral("insert into doc_status (doc_status, description, filtered) values('ACCTOPROC', %1, 1)")
                     .arg(StepLiteral("Подтверждена для обработки")));
    InsertOrKeep(QStringLiteral("insert into doc_type2status (doc_type, doc_status) values ('ORDER', 'ACCTOPROC')"));
    UpsertVotingInstructionOrderCodes();
    for (int desc : {163, 164, 165})
        ExecuteInsertOrUpdateFmt(
            QStringLiteral("update order_views set editor_uid='%s' where order_desc_id=%d and editor_uid='%s'"),
            {QStringLiteral("IsoRegForm"), desc, QStringLiteral("regform")}, QString(), {});
}
