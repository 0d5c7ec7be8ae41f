#pragma once

#include "documents/codes/ZeltUtils.h"

#include <QString>

// What one "Загрузить" did: how many files were chosen, the documents the
// database gained while they were loaded, and why the load stopped, if it did.
struct TImportOutcome
{
    int files = 0;
    TIntArray docIds;
    QString refusal;
};
