/*
 * Fills the document id into a stored SQL text and opens it as a separate query on the calling
 * thread's connection.
 */
#include "documents/signer/DescriptorStatements.h"

#include "core/data/DU.h"
#include "core/data/KvbTable.h"
#include "core/text/FormatText.h"

std::unique_ptr<TKVBQuery> OpenDescriptorStatement(const QString& statement, int docId)
{
    auto query = std::make_unique<TKVBQuery>(ThreadDU().prior());
    query->SetParamCheck(false);
    query->SetSQLText(FormatText(statement, {docId}));
    query->Open();
    return query;
}
