#pragma once

#include <QByteArray>
#include <QString>

// The two 8-bit code pages that the system's files and peers use: the "ANSI"
// page Windows-1251 (settings, logs, DBF texts, XML in windows-1251) and the
// "OEM" page CP866 (DOS texts, names in older zip archives).
//
// A byte that has no character in the page decodes to U+FFFD; a character that
// the page cannot hold encodes to "?".

// Windows-1251 bytes as text.
QString AnsiToUnicode(const QByteArray& bytes);
// Text as Windows-1251 bytes.
QByteArray UnicodeToAnsi(const QString& text);
// CP866 bytes as text.
QString OemToUnicode(const QByteArray& bytes);
// Text as CP866 bytes.
QByteArray UnicodeToOem(const QString& text);
