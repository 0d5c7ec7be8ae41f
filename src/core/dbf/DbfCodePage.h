#pragma once

#include <QString>

#include <functional>

// DBF files reach the workstation in the DOS (CP866) or in the Windows
// (Windows-1251) character set of Russian text. These copy a DBF file into
// another one (or onto itself) converting the text of every record between the
// two pages; bytes below 128 do not change. Only the character fields are
// converted: numbers, dates, logical values and the binary and memo-pointer
// fields of later dialects stay as they are. The header is copied with its
// bytes 58 and 59 cleared and its language byte set to the page the texts are
// now in, so that the DBF layer reads them right. The copy is written to a
// work file beside the target (FreeTempFileName of "Temp%d" in the target's
// folder), which replaces the target only once it was written whole. They
// never raise: False when the source cannot be read, is no DBF table or the
// target cannot be written (the target is then left as it was and no work
// file stays). A read-only source is made writable first.

bool ConvertDbfCodePage(const QString& source, const QString& target, bool oemToAnsi);
// ConvertDbfCodePage from CP866 to Windows-1251.
bool DbfOemToAnsi(const QString& source, const QString& target);
// ConvertDbfCodePage from Windows-1251 to CP866.
bool DbfAnsiToOem(const QString& source, const QString& target);

// Told how far a conversion is (0 to 100, 100 once it is done); nothing is
// told while it is empty, as it is until a caller sets it.
using TDbfConvertProgress = std::function<void(int percent)>;
TDbfConvertProgress& DbfConvertProgress();

// The pattern with %d replaced by the smallest n = 0, 1, 2 ... for which no
// file of that name exists ("dir/Temp%d" gives "dir/Temp0", or "dir/Temp1"
// when "dir/Temp0" exists).
QString FreeTempFileName(const QString& pattern);

// True when the header's language byte names Windows-1251: the table's texts
// are already in the Windows page (as this program writes its own tables and
// as a conversion leaves them), so converting them from CP866 would garble them.
bool IsDbfMarkedAnsi(const QString& path);
