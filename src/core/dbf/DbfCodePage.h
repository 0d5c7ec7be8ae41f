#pragma once

#include <QString>

// DBF files reach the workstation in the DOS (CP866) or in the Windows
// (Windows-1251) character set of Russian text. These copy a DBF file into
// another one (or onto itself) converting every byte after the header between
// the two pages; bytes below 128 do not change. The header's language byte
// is set to the page the texts are now in, so that the DBF layer reads them
// right. A target is replaced only once it was written whole. They never
// raise: False when the source cannot be read or the target written (the
// target is then left as it was).

bool ConvertDbfCodePage(const QString& source, const QString& target, bool oemToAnsi);
// ConvertDbfCodePage from CP866 to Windows-1251.
bool DbfOemToAnsi(const QString& source, const QString& target);
// ConvertDbfCodePage from Windows-1251 to CP866.
bool DbfAnsiToOem(const QString& source, const QString& target);
// True when the header's language byte names Windows-1251: the table's texts
// are already in the Windows page (as this program writes its own tables and
// as a conversion leaves them), so converting them from CP866 would garble them.
bool IsDbfMarkedAnsi(const QString& path);
