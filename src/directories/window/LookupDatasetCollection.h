#pragma once

#include "core/Singleton.h"

#include <QString>

#include <map>
#include <memory>

class TDataSet;
class TKVBADOQuery;

// Read-only lookup queries that the directories share by key, one process-wide
// collection (TSingleton::Instance<TLookupDatasetCollection>()). The first
// request of a key makes the query on the calling thread's connection, opens it
// and keeps it; later requests answer the same query. The collection owns its
// queries.
class TLookupDatasetCollection : public TSingleton
{
public:
    ~TLookupDatasetCollection() override;

    static TLookupDatasetCollection& Instance();

    // The query kept under the key; made from the SQL text on first request.
    TDataSet* GetDataset(const QString& key, const QString& sql);
    // Drops every kept query (a new connection, a test's end).
    void Clear();

private:
    friend class TSingleton;
    TLookupDatasetCollection();

    std::map<QString, std::unique_ptr<TKVBADOQuery>> FDatasets;
};

// The key and text of the yes/no lookup of attorney management.
extern const QString sYesNoAppliedKey;
extern const QString sYesNoAppliedSql;
