#pragma once

#include "core/data/DataSet.h"

#include <vector>

// What an open dataset's fields say about their columns, to open another
// dataset with the same columns.
std::vector<TFieldDef> FieldDefsOf(const TDataSet& dataSet);
