/*
 * Holds the fixed table of file versions and finds an entry by its text or order type id. Results
 * point into static storage and are not to be freed. Texts must match exactly, so "2.0" does not
 * find "2".
 */
#include "ownerlists/unloader/Order62Versions.h"

namespace {

const TOrder62FileVersion kOrder62FileVersions[] = {
    {"1.0", 146, pvFRD_11_01},
    {"2", 501, pvFCDR_12_02},
    {"3", 503, pvFCDR_13_01},
};

} // namespace

const TOrder62FileVersion* Order62FileVersions(int& count)
{
    count = int(std::size(kOrder62FileVersions));
    return kOrder62FileVersions;
}

const TOrder62FileVersion* Order62FileVersionOfText(const QString& text)
{
    for (const TOrder62FileVersion& version : kOrder62FileVersions)
        if (text == QLatin1String(version.text))
            return &version;
    return nullptr;
}

const TOrder62FileVersion* Order62FileVersionOfType(int orderTypeId)
{
    for (const TOrder62FileVersion& version : kOrder62FileVersions)
        if (version.orderTypeId == orderTypeId)
            return &version;
    return nullptr;
}
