/*
 * Reads send data and the questionnaire type by document id on the shared helper query, while the
 * check on descriptors needs no database at all.
 */
#include "documents/reference/RepozitCheckInfo.h"

#include "core/data/KvbTable.h"
#include "documents/lookups/HelperQuery.h"
#include "documents/reference/ReferenceQuery.h"

void GetRpz2DocSendInfo(int docId, TRpz2DocInfo& info)
{
    // Two rows would mean a damaged document: then nothing is taken.
    TKVBQuery& q = OpenHelperQuery(
        QStringLiteral("select d.doc_num, r.send_to, r.sent_by, r.non_standard_terms from documents d "
                       "join rpz2_docs r on r.doc_id = d.doc_id where d.doc_id = :P0 limit 2"),
        {docId});
    // The limit of 2 keeps a duplicate visible without reading them all: no row counts 0, two or
    // more count 2, and both leave info untouched.
    if (q.RecordCount() != 1)
        return;
    info.DocId = docId;
    info.DocNum = q.FBNS(QStringLiteral("doc_num")).trimmed();
    info.SendTo = q.FBNS(QStringLiteral("send_to")).trimmed();
    info.SendBy = q.FBNS(QStringLiteral("sent_by")).trimmed();
    // Only a capital Y sets the flag; any other text, a small y included, clears it.
    info.NonStandardTerms = q.FBNS(QStringLiteral("non_standard_terms")).trimmed() == QLatin1String("Y");
}

bool IsRpz2NoCheckDescriptor(int orderDescId)
{
    // CM015, CM016 and CM017 as the version steps register them.
    return orderDescId == 221 || orderDescId == 238 || orderDescId == 239;
}

QString TRpz2AnketaDoc::GetAnketaType(int docId)
{
    return FirstText(QStringLiteral("select anketa_type from rpz2_ankets where doc_id = :P0"), {docId});
}
