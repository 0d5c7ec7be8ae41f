#pragma once

#include "core/data/KVBADOQuery.h"
#include "core/data/KVBADOTable.h"

// The classes of the pooled queries and tables of the data utility module; they
// add nothing to the wrappers.
class TKVBQuery : public TKVBADOQuery
{
public:
    using TKVBADOQuery::TKVBADOQuery;
};

class TKVBTable : public TKVBADOTable
{
public:
    using TKVBADOTable::TKVBADOTable;
};
