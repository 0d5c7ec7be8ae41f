#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;
class TBcd;

// Routines on whole XML files: the root element and format version of a file,
// transforming a file with XSL, amounts in words for print forms, removing empty
// elements, and base64 text of binary attachments. Each opens its own document
// (parse errors do not raise unless said) and frees it before returning.

// The name of the file's document element; empty when the file is missing,
// empty or not well-formed.
QString XMLRootTagName(const QString& fileName);
// The document element's name and the text of its child "version". A missing
// file leaves both as they were. No document element: "Не удалось определить
// корневой элемент xml-файла"; no such child: "Не удалось определить версию xml-файла".
void ReadXMLRootAndVersion(const QString& fileName, QString& root, QString& version);
// The source file transformed by the stylesheet (file or text) into the
// destination, written in Windows-1251: a character that code page lacks is
// written as a character reference, and the first encoding="UTF-16" (any case)
// becomes encoding="windows-1251". "Ошибка открытия файла %s." for a source
// that does not load; "Не удалось создать файл «%s»\r%s" when the destination
// cannot be written.
void TransformXMLFile(const QString& sourceFile, const QString& xslTemplate, const QString& destFile);
// Writes the attribute "amount_in_writing" (the amount in words of the format
// mode, first letter capital) on every non-empty element at each path, at every
// repetition of the path's elements; in INSTRUCTION_TO_RECEIVE_DEPO and
// INSTRUCTION_TO_DELIVER_DEPO, transaction/settlement_amount/amount gets the
// money text of its currency instead. The document is saved to the destination.
void AddAmountsInWords(const QString& sourceFile, const QString& destFile, const QStringList& paths, int format);
// The money text of an amount: the integer part in words, the currency's unit
// word and joiner, the kopecks (cents) as two digits and the fraction word
// ("сто двадцать три руб. 45 коп.", "сто двадцать три CHF и 45/100").
QString AmountMoneyText(const TBcd& amount, const QString& currencyCode);
// The source file's bytes with the empty-element scan (EmptyElementScan.h)
// written to the destination; on "Число закрытий элементов более чем открытий"
// the destination is not written.
void RemoveEmptyElementsInFile(const QString& sourceFile, const QString& destFile);
// The base64 text (one line, "=" padding) of min(maxBytes, size) bytes of the
// stream from its position; when that count is 0, of the whole stream from its start.
QString EncodeStreamBase64(QIODevice& stream, qint64 maxBytes);
// The bytes of the base64 text (line breaks and blanks ignored) written into the
// stream at its position; a text that is not base64 raises EConvertError.
void DecodeBase64ToStream(const QString& text, QIODevice& stream);
// The text as Windows-1251 bytes, each character the code page lacks written
// as a character reference "&#N;".
QByteArray AnsiWithCharacterReferences(const QString& text);
