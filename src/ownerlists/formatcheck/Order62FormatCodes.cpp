/*
 * Turns the raw codes of the format rules into enumeration values by walking two small constant
 * tables. The kind table serves both directions, from a row's codes to a kind and from a kind to
 * its rule column, so a new kind needs one entry there.
 */
#include "ownerlists/formatcheck/Order62FormatCodes.h"

namespace {

struct TKindRule
{
    const char* entity;
    bool resident;
    TPersonType kind;
    const char* column;
};

const TKindRule kKinds[] = {
    {"LEGL", true, TPersonType::ptJuryRes, "jury_res"},
    {"INDV", true, TPersonType::ptPersRes, "pers_res"},
    {"LEGL", false, TPersonType::ptJuryNRes, "jury_nres"},
    {"INDV", false, TPersonType::ptPersNRes, "pers_nres"},
};

struct TCodeRule
{
    char code;
    TCustomCheckType check;
};

const TCodeRule kCodes[] = {
    {'M', ctRequired}, {'B', ctRequiredInBlock}, {'D', ctDesired}, {'O', ctEnabled}, {'N', ctDisabled},
};

} // namespace

TPersonType PersonTypeOf(const QString& entityCode, const QString& taxCode)
{
    const QString entity = entityCode.trimmed();
    // For example " INDV " with "2" gives INDV and false, the last row of the table; an empty tax
    // code counts as resident.
    const bool resident = taxCode.trimmed() != QLatin1String("2");
    for (const TKindRule& rule : kKinds)
        if (entity == QLatin1String(rule.entity) && resident == rule.resident)
            return rule.kind;
    return TPersonType::ptUnknown;
}

const char* FormatCodeColumn(TPersonType kind)
{
    for (const TKindRule& rule : kKinds)
        if (rule.kind == kind)
            return rule.column;
    return nullptr;
}

TCustomCheckType FormatCodeCheckType(const QString& code, bool* known)
{
    const QString text = code.trimmed();
    // The size test comes first, so an empty code never reaches at(0). The match is exact: "MM" or
    // "m" ends as unknown and optional.
    for (const TCodeRule& rule : kCodes)
        if (text.size() == 1 && text.at(0) == QLatin1Char(rule.code)) {
            if (known)
                *known = true;
            return rule.check;
        }
    if (known)
        *known = false;
    return ctEnabled;
}
