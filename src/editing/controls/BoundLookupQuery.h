#pragma once

#include "core/data/KVBADOQuery.h"

#include <QVariant>

#include <vector>

// A directory query whose statement takes its values as bound parameters, in
// the order the statement names them: a typed code never becomes SQL text.
// A code edit runs it as its lookup (SetDictionarySQL).
class TBoundLookupQuery final : public TKVBADOQuery
{
public:
    using TKVBADOQuery::TKVBADOQuery;

    std::vector<QVariant> Values;

protected:
    void InternalOpen() override
    {
        SetParamCheck(true);
        for (int i = 0; i < Params().Count() && i < int(Values.size()); ++i)
            Params()[i].Value = Values.at(size_t(i));
        TKVBADOQuery::InternalOpen();
    }
};
