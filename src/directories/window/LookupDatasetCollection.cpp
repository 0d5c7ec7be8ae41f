/*
 * Keeps one open read-only query per key and hands out plain pointers to it. A kept query is
 * reused only while it belongs to the calling thread's current connection and that connection is
 * open; otherwise it is replaced. Replacing a query or calling Clear destroys it, so callers must
 * not hold a pointer beyond that.
 */
#include "directories/window/LookupDatasetCollection.h"

#include "core/data/DU.h"
#include "core/data/KVBADOQuery.h"

const QString sYesNoAppliedKey = QStringLiteral("YESNO.applied");
const QString sYesNoAppliedSql = QStringLiteral(
    "select field_value, display_value from display_values where group_id = 'YESNO' and field_name = 'applied' ");

TLookupDatasetCollection::TLookupDatasetCollection() = default;

TLookupDatasetCollection::~TLookupDatasetCollection() = default;

TLookupDatasetCollection& TLookupDatasetCollection::Instance()
{
    return TSingleton::Instance<TLookupDatasetCollection>();
}

TDataSet* TLookupDatasetCollection::GetDataset(const QString& key, const QString& sql)
{
    const QSqlDatabase& connection = ThreadDU().prior();
    // Only the key is looked up: the SQL text of a later request is ignored while the kept query
    // is usable.
    auto it = FDatasets.find(key);
    // A query kept on a connection that is gone is made anew.
    if (it != FDatasets.end() && it->second->Connection().connectionName() == connection.connectionName()
        && it->second->Connection().isOpen())
        return it->second.get();
    // The old entry must go first, because emplace leaves an existing key's value unchanged.
    if (it != FDatasets.end())
        FDatasets.erase(it);
    auto query = std::make_unique<TKVBADOQuery>(connection);
    query->SetReadOnly(true);
    query->SetParamCheck(false);
    query->SetSQLText(sql);
    query->Open();
    return FDatasets.emplace(key, std::move(query)).first->second.get();
}

void TLookupDatasetCollection::Clear()
{
    FDatasets.clear();
}
