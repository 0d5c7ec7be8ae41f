#pragma once

// Format 5 of the obligation orders 18/4, 18/5, 18/54, 18/Z and 18/Y
// (descriptors 262 to 266), registered by version 141 and again by 142.1: the
// registration numbers of the order and its securities, print form 258 beside
// the common print form 195 (the link to print form 253 goes), the pages,
// statements and templates of the format. A second run leaves one descriptor
// row and one active link per print form.
void RegisterObligationOrdersFormat5();
