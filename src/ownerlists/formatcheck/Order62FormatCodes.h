#pragma once

#include "editing/checks/CheckTypes.h"

#include <QString>

// The kinds of person the field rules of a corporate action's owner-list
// format are given for. Scoped: the data layer has a ptUnknown of its own.
enum class TPersonType { ptJuryRes, ptPersRes, ptJuryNRes, ptPersNRes, ptUnknown };
constexpr int kPersonTypeCount = int(TPersonType::ptUnknown) + 1;
// The four kinds that have rules, in enumeration order.
constexpr TPersonType kRuledPersonTypes[] = {TPersonType::ptJuryRes, TPersonType::ptPersRes,
                                             TPersonType::ptJuryNRes, TPersonType::ptPersNRes};

// The kind of a row from its entity code ("LEGL" or "INDV") and its tax code
// ("2" non-resident, anything else resident); any other entity code is
// ptUnknown.
TPersonType PersonTypeOf(const QString& entityCode, const QString& taxCode);

// The column of ol_advice_fields that holds a ruled kind's format code.
const char* FormatCodeColumn(TPersonType kind);

// The check a format code asks for: "M" required, "B" required within its
// block, "D" desired, "O" optional, "N" not used. Any other code is taken as
// "O"; known tells whether the code was one of the five.
TCustomCheckType FormatCodeCheckType(const QString& code, bool* known = nullptr);
