#include "documents/transit/TranzitUtils.h"

#include "core/data/KvbTable.h"
#include "documents/lookups/HelperQuery.h"

int GetCurrentTranzitDocId(int docId)
{
    // Two rows marked current would be a damaged document: no version is
    // chosen for it rather than an arbitrary one.
    TKVBQuery& query = OpenHelperQuery(
        QStringLiteral("select tranzit_doc_id from tranzit_docs where is_current = 'Y' and doc_id = :P0 limit 2"), {docId});
    if (query.RecordCount() != 1)
        return -1;
    return query.FBNI(QStringLiteral("tranzit_doc_id"));
}
