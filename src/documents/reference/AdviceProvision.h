#pragma once

#include "documents/codes/ZeltUtils.h"

class TDataSet;

// Whether owner data must be given for a corporate action, combined over the
// rests of an owner-list advice: "M" before "C" before "O" before "N".

// Over the advice's rests of rest_type "1"; pAnyway when it has none,
// pNotRequired when the advice does not exist.
TCAProvision GetOLAdviceProvision(int docId);
// Over the provision column of every row of the dataset; pNotRequired when it
// is missing, closed, empty or has no such column. The current row is kept.
TCAProvision GetDataSetProvision(TDataSet* dataSet);
