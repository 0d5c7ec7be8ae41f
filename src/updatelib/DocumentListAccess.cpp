#include "updatelib/DocumentListAccess.h"

#include "core/text/VersionUtils.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

namespace {

// The version from which the view exists and the list's tables have the columns indexed here.
const char kListVersion[] = "110.2";

// Index name, table, columns and condition.
struct TListIndex
{
    const char* name;
    const char* table;
    const char* columns;
    const char* condition;
};

constexpr TListIndex kIndexes[] = {
    {"ix_documents_keep_id", "documents", "keep_status, doc_id", nullptr},
    {"ix_documents_keep_date", "documents", "keep_status, doc_date", nullptr},
    {"ix_documents_unread", "documents", "keep_status, doc_id", "doc_read = 'N'"},
    {"ix_tranzit_docs_doc", "tranzit_docs", "doc_id", nullptr},
};

} // namespace

void CreateDocumentListAccess()
{
    if (CompareVersions(ReachedVersion(), QString::fromLatin1(kListVersion)) < 0)
        return;
    // A schema without the tables the view reads (a library of fewer steps) has no list to serve.
    for (const char* table : {"documents", "orders", "order_descriptors", "reports", "tranzit_docs", "repozit_docs",
                              "doc_file", "files"})
        if (!TableExists(QString::fromLatin1(table)))
            return;
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v109/v_order_type_codes.sql")));
    for (const TListIndex& index : kIndexes)
        ExecuteStatement(QStringLiteral("create index if not exists %1 on %2 (%3)%4")
                             .arg(QLatin1String(index.name), QLatin1String(index.table), QLatin1String(index.columns),
                                  index.condition ? QStringLiteral(" where ") + QLatin1String(index.condition)
                                                  : QString()));
}
