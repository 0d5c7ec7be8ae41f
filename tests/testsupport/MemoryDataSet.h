#pragma once

#include "core/data/KVBClientDataSet.h"

// Gives the in-memory dataset one field of the type and opens it, empty.
inline void CreateOneFieldDataSet(TKVBClientDataSet& data, const QString& name, TFieldType type)
{
    TFieldDef field;
    field.name = name;
    field.type = type;
    data.FieldDefs().push_back(field);
    data.CreateDataSet();
}
