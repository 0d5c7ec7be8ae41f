#pragma once

#include "documents/codes/CodeTable.h"

#include <cstdint>

// The states of a settlement-REPO credit deal, as rc_credi_deal.status_code
// stores them.
enum TCrediDealStatus : std::uint8_t {
    cdsUnknown, cdsNew, cdsRegistered, cdsCancel, cdsForm, cdsCompletePartOne, cdsCompletePartTwo, cdsDelay,
    cdsDefault, cdsProlong
};
constexpr std::size_t CrediDealStatusCount = cdsProlong + 1;

extern const TCodeTable<TCrediDealStatus, CrediDealStatusCount> CrediDealStatusCodes; // fallback cdsUnknown

// The deal document's state; cdsUnknown for a missing row, a NULL or an
// unknown code.
TCrediDealStatus GetCrediDealStatus(int docId);
