#pragma once

class QString;

// Writes the owners of the directory of owners into Excel workbooks made from
// the depository's template, at most 25000 rows each; True when written.
bool ExportOwnerListToExcel(const QString& fileName);
