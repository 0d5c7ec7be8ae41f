#pragma once

#include <QString>

// The second XML format of the owner list (order 62, descriptor 501) and the
// scheduled account report (order 41 report form "B", descriptor 502), as
// version 108 registers them and version 110 registers them again. Each can
// run again and leave the same rows: the descriptors keep their first values,
// their pages, checks and statement links are made anew, the texts rewritten.

// Descriptor 501 with print form 102, the pledgee columns and tables of the
// owner list and the nine print queries rep62_1_v2 .. rep62_9_v2.
void RegisterOrder62Format2();
// Descriptor 502 with print form 103, report form "B" of order 41, its checks,
// pages, template IF444_5 version 5 and its XML, copy and print queries; the
// other order 41 descriptors print through report41_5 and form 103.
void RegisterOrder41ScheduleForm();

// Stores a print query of the owner list under its id in SQLs: inserted with
// the description and an empty SEC_ID, or given the new text; its line breaks
// stay.
void StoreOwnerListPrintSql(const QString& sqlId, const QString& description, const QString& text);
