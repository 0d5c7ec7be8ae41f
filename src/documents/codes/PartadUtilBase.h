#pragma once

#include "documents/codes/CodeTable.h"

#include <QString>

#include <cstdint>

// Format versions of the PARTAD exchange formats; pvUnknown is the empty text.
enum TPARTADVersion : std::uint8_t {
    pvUnknown, pv1_0, pv1_1, pv1_2, pv2_0, pvFRD_07_01, pvFRCI_08_02, pvFRD_11_01, pvFCDR_2012_01, pvFCDR_12_02,
    pvFCDR_13_01, pvFCDR_17_02
};
constexpr std::size_t PARTADVersionCount = pvFCDR_17_02 + 1;

extern const TCodeTable<TPARTADVersion, PARTADVersionCount> PartadVersionTexts; // fallback pvUnknown

// The version's text.
QString PartadVersionToText(TPARTADVersion value);
// The first version whose text equals the text exactly, else pvUnknown.
TPARTADVersion PartadVersionFromText(const QString& text);
// The PARTAD format name of a document format version: "3" gives
// "FCDR_13_01", "2" gives "FCDR_12_02", anything else "FRD_11_01".
QString PartadVersionToFormat(const QString& xmlVersion);
