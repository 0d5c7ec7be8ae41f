#pragma once

#include "documents/codes/PartadUtilBase.h"

#include <QString>

// The versions of the owner-list file REGISTER_OF_SHAREHOLDERS: the text of
// its "version", the order type id of its unloader and the PARTAD dictionary
// version its blocks work with.
struct TOrder62FileVersion
{
    const char* text;
    int orderTypeId;
    TPARTADVersion partadVersion;
};

// "1.0", "2" and "3", in this order.
const TOrder62FileVersion* Order62FileVersions(int& count);
// The version of that text; nullptr for none.
const TOrder62FileVersion* Order62FileVersionOfText(const QString& text);
// The version of that order type id; nullptr for none.
const TOrder62FileVersion* Order62FileVersionOfType(int orderTypeId);
