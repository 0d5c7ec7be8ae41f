#pragma once

// The XML generation of the depository orders in its first version: the table
// of generation templates made afresh, every order type bound to its template,
// the 53 templates stored, the sections of order 01 moved into order_sec, and
// the selects whose rows feed the templates registered as the descriptors' XML
// statements. Versions 23 and 25 run it; a second run leaves the same rows.
void InstallXmlTemplatesV1();
