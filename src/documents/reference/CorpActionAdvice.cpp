/*
 * Finds the advice for a corporate action by joining both documents on corp_action_id and taking
 * the first row of a newest-first order.
 */
#include "documents/reference/CorpActionAdvice.h"

#include "core/Exceptions.h"
#include "documents/reference/ReferenceQuery.h"

int GetCorpActionAdviceDocId(int corpActionDocId)
{
    bool found = false;
    // PostgreSQL puts nulls first in a descending sort, so without "nulls last" an advice lacking
    // a report_id would win.
    const QString id = FirstText(QStringLiteral("select a.doc_id from ol_corp_actions ca join ol_advice a "
                                                "on ca.corp_action_id = a.corp_action_id where ca.doc_id = :P0 "
                                                "order by a.report_id desc nulls last, a.doc_id desc"),
                                 {corpActionDocId}, &found);
    if (!found)
        throw Exception(QStringLiteral("Для корпоративного действия не найдено ни одного \"Уведомления ...\""));
    return id.toInt();
}
