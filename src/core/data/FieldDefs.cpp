/*
 * Turns a dataset's fields, in field order, into plain column definitions; labels, formats and
 * visibility are left out, so a caller must copy those itself.
 */
#include "core/data/FieldDefs.h"

std::vector<TFieldDef> FieldDefsOf(const TDataSet& dataSet)
{
    std::vector<TFieldDef> defs;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const TField& f = dataSet.Fields(i);
        TFieldDef def;
        def.name = f.FieldName();
        def.type = f.DataType();
        def.size = f.Size();
        def.precision = f.Precision();
        def.origin = f.Origin();
        def.readOnly = f.ReadOnly();
        defs.push_back(def);
    }
    return defs;
}
