#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Character encodings named by XML declarations and stylesheet outputs.

// The bytes decoded by the named encoding ("windows-1251", "UTF-8", "UTF-16",
// "KOI8-R" ...; UTF-8 when the name is empty). Bytes the encoding cannot read
// become U+FFFD. An encoding nobody knows raises EConvertError.
QString DecodeXmlBytes(const QByteArray& bytes, const QString& encoding);
// The encoding that the XML declaration at the start of the text names; empty
// without a declaration or without an encoding in it.
QString DeclaredEncoding(QStringView text);
// True when the name is Windows-1251 under any of its spellings.
bool IsAnsiEncodingName(const QString& encoding);
