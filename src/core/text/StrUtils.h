#pragma once

#include <QString>
#include <QVariant>

class QDate;
class TBcd;
class TDataSet;

// Character tests, text normalisation, XML escaping, Russian date words and
// plural endings, number texts typed by users, and rows kept in variants.

// --- characters and strings ---

// True when every character is one of the set's characters; a character above
// code 255 never is (the set is a set of 8-bit characters). True for an empty text.
bool StrCharsInSet(const QString& text, const QString& set);
// True when every character occurs in the allowed text; True for an empty text.
bool StrCharsIn(const QString& text, const QString& allowed);
// True when any character of the text occurs in chars.
bool StrContainsAnyChar(const QString& text, const QString& chars);
// True when the value equals, ignoring case, one of the list's words (split at
// any of the delimiter characters).
bool WordInList(const QString& value, const QString& list, const QString& delimiters);
// Every run of the character reduced to one.
QString CollapseRepeatedChar(const QString& text, QChar ch);
// Cyrillic letters that look like Latin ones replaced by those ("АВЕКМНОРСТХаеорсх").
QString CyrToLatLookAlike(const QString& text);
// True when every character is in the SWIFT character set (letters, digits,
// ".,-()'+:?", CR and LF; no blank, no slash).
bool IsSwiftCharset(const QString& text);
// EscapeQuotes: apostrophes (or double quotes) doubled, CR and LF turned into
// blanks, runs of blanks collapsed when asked.
QString QuoteEscape(const QString& text, bool doubleQuotes = false, bool collapseBlanks = false);
// TABs as blanks, trimmed, runs of blanks collapsed, the quote marks ' « » ` < >
// turned into ", and runs of " reduced to one.
QString NormalizeQuotes(const QString& text);
// Every character of the text that occurs in chars replaced by the replacement text.
QString ReplaceChars(const QString& text, const QString& chars, const QString& replacement);
// "&", ">" and "<" as "&amp;", "&gt;" and "&lt;".
QString XmlEscape(const QString& text);
// "&amp;", "&gt;" and "&lt;" back to their characters, in one pass ("&amp;lt;" gives "&lt;").
QString XmlUnescape(const QString& text);
// Characters below code 32 dropped (drop) or turned into blanks, then XmlEscape.
QString XmlTextClean(const QString& text, bool drop);
// "NULL" for Null or a value whose text is empty; otherwise the value's text
// with apostrophes doubled and line breaks as blanks, between double quotes
// (a double quote inside is not escaped: not for SQL literals).
QString VarToQuotedText(const QVariant& value);
// True when the organisation name is one of the depository's own names (its
// first words, quotes of any kind and case ignored).
bool IsValidOrgName(const QString& name);
// The Russian noun ending after a count: "" (1, 21 ...), "а" (2-4, 22-24 ...), "ов"
// (others, 11-14, negative counts).
QString PluralEnding(int count);
// "5 марта 2021" (with leadingZero "05 марта 2021") followed by the suffix;
// noDateText for a null date.
QString FormatDateWords(const QString& suffix, const QString& noDateText, bool leadingZero, const QDate& date);

// --- numbers ---

// "," and "." taken as the decimal separator, blanks removed, converted; raises
// EConvertError on a bad text.
double StrToFloatEx(const QString& text);
// "," and "." taken as the decimal separator, converted; 0 for a bad text.
double StrToFloatAny(const QString& text);
// The key itself when it is a control character, a blank, a digit or the decimal
// separator; otherwise character 0 (the key is swallowed).
QChar NumericKeyFilter(QChar key);
// As NumericKeyFilter without the decimal separator.
QChar DigitKeyFilter(QChar key);
// The same as NormalizeNumberText.
QString NormalizeNumberText2(const QString& text, QChar separator);
// NormalizeNumberText, then trailing zeros of the fraction and a bare trailing
// separator removed ("12,50" -> "12.5", "12,00" -> "12").
QString NormalizeAmountText(const QString& text, QChar separator);
// The same as FloatToStrDot.
QString FloatToStrDot2(double value);
// Every "." replaced by the decimal separator of the settings.
QString DotToDecimalSeparator(const QString& text);
// The amount text as an exact decimal; zero for a text that is not a number.
TBcd TextToBcd(const QString& text);
// TextToBcd below zero.
bool IsNegativeNumberText(const QString& text);
// TextToBcd equal to zero.
bool IsZeroNumberText(const QString& text);
// The decimal equals zero.
bool BcdIsZero(const TBcd& value);

// --- rows kept in variants ---
// A row variant is a list of the field values followed by one more element, the
// list of the upper-case field names.

// The dataset's current row as a row variant.
QVariant DataSetRowToVariant(const TDataSet& dataSet);
// The (client) dataset's current row as a list of its field values, without names.
QVariant ClientDataSetRowToVariant(const TDataSet& dataSet);
// True when the field's current value differs from the value (variant equality;
// an empty text on either side equals an empty text on the other); when it
// differs and compareOnly is not set, the dataset is put into edit and the field
// set to the value.
bool SetFieldIfChanged(TDataSet& dataSet, const QString& fieldName, const QVariant& value, bool compareOnly = false);
// The value of the field of that name (case ignored); raises Exception
// "GetVarFieldValue:: Поле NAME не сохранялось в вариант!" for an unknown name.
QVariant GetVarFieldValue(const QVariant& row, const QString& fieldName);
// GetVarFieldValue as text.
QString GetVarFieldValueStr(const QVariant& row, const QString& fieldName);
// The same as VarInArray: True when an element equals the value.
bool ValueInArray(const QVariant& value, const QVariantList& array);
