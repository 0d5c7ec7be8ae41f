#pragma once

// The registrar exchange through the depository in the registrars' formats
// FCDR_2012_01 and FCDR_12_02, with the new format versions of orders 35,
// 35/1, 36 and 37. Run by versions 103, 104 and 104.1; a repeated run leaves
// the same rows.
void RegisterRegistrarExchange();
