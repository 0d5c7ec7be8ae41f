#pragma once

#include "documents/codes/CodeTable.h"

#include <QString>

#include <cstdint>

// Kinds of bank requisites: rouble, currency, clearing, deregistration.
enum TBankPropType : std::uint8_t { bptRuble, bptCurrency, bptCliring, bptDeregistration };
constexpr std::size_t BankPropTypeCount = bptDeregistration + 1;

extern const TCodeTable<TBankPropType, BankPropTypeCount> BankPropTypeCodes;

// The stored code of the kind.
QString BankPropTypeToCode(TBankPropType value);
// The first kind whose code equals the text exactly; a text that is no code
// raises "Значение '<text>' не соответствует ни одному элементу TBankPropType".
TBankPropType BankPropTypeFromCode(const QString& code);
