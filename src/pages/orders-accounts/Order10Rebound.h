#pragma once

#include "editing/window/PageDescription.h"

#include <initializer_list>
#include <vector>

// A field of a transfer order page bound anew by a page of the family that
// keeps the base page's controls but gives them other columns, lookups,
// paint or defaults (orders 102, 11, 12, 13, 130, 131): what is given
// replaces the base field's, the rest is kept.
struct TReboundField
{
    const char* name = "";
    const char* column = nullptr;
    TRequired required = TRequired::Painted;
    const char* sql = nullptr;
    const char* dialogCaption = nullptr;
    const char* nameField = nullptr;
    const char* defaultValue = nullptr;
    // The code is typed only (no lookup button); and looked up only when left.
    bool noButton = false;
    bool noFastFind = false;
};

// A delta that binds fields anew: the base's fields removed and added again
// changed; it lives as long as the program.
struct TReboundDelta
{
    std::vector<TFieldDesc> fields;
    std::vector<TDescChange> changes;
};
// The fields of the description changed as given; the further changes after the removals.
TReboundDelta ReboundDelta(const TPageDescription& base, std::initializer_list<TReboundField> fields,
                           std::initializer_list<TDescChange> changes = {});
