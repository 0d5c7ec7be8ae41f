#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// Small text utilities of the order pages, unloaders and windows.

// The text with the first occurrence of each full legal form (ten of them,
// "Закрытое акционерное общество" → "ЗАО" ...) replaced by its short form,
// letter case ignored, the forms taken in their table's order.
QString AbbreviateLegalForms(const QString& text);
// One byte per pair of hexadecimal digits; a pair that is no hexadecimal
// number gives 0, and a last single digit is left out.
QByteArray HexToBytes(const QString& hex);
// The same as text, one character per pair whose code is the pair's value.
QString HexToText(const QString& hex);
// The number text's integer part in groups of three digits joined by the
// locale's group separator, then, when the text has a fraction after its first
// "." (or, without one, after its first ","), the locale's decimal separator
// and the fraction unchanged. A leading minus sign stays in front.
QString FormatThousands(const QString& numberText);
// True when the first character is a digit 0-9.
bool StartsWithDigit(const QString& text);
// "Да" for the text "Y", "Нет" for anything else.
QString YesNoCaption(const QVariant& value);
// "Y" or "N".
QString BoolToYN(bool value);
// Writes the text as the one line of a file (CR LF at its end) in the ANSI
// code page, replacing the file only once it is written.
void SaveTextToFile(const QString& fileName, const QString& text);
