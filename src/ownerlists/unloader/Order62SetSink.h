#pragma once

#include "ownerlists/unloader/OwnerListRow.h"

class TDataSet;
class TDBOrder62;

// Puts the rows a block reads into the datasets of an owner list in memory
// instead of the tables: each row is appended to the dataset of its table (the
// blocked rows by their category, the phones by their person kind) under the
// master row it names, with the link column the dataset shows. Columns the
// dataset does not have are left out. Saved with the owner list.
class TOrder62SetSink : public TOwnerListRowSink
{
public:
    explicit TOrder62SetSink(TDBOrder62& order) : FOrder(order) {}
    void Put(const TOwnerListRow& row) override;

private:
    TDBOrder62& FOrder;
};

// The values of the scratch row into the current row of the main dataset
// (posted), then the rows into the owner list's datasets.
void ReadIntoOwnerList(TDBOrder62& order, TDataSet& mainDataSet, const TOwnerListRow& main, const TOwnerListRows& rows);
