#pragma once

#include <QString>
#include <QVariant>

// The conversions of values between a stored document's columns and its file
// that both directions of the template language share.

// Translates a value by a replacement list "file value=column value;...":
// writing (reverse off) gives the file value of the last entry whose column
// value equals the value; reading (reverse on) the column value of the first
// entry whose file value equals it. Comparisons are exact. No matching entry
// raises ELoadOrder "Несоответствие значения. GetReplaceVal("<list>", <value>)".
// With "1=Y;0=N;=": "N" is written as "0", "1" is read as "Y", an empty value
// stays empty both ways, "5" fails.
QString GetReplaceVal(const QString& ReplaceList, const QString& Value, bool Reverse);

// The value that a text read from a file binds to its column by the tag's
// type (names compared exactly); values are never pasted into statements:
// - an empty text: NULL (an invalid QVariant), whatever the type;
// - no type: the text with "&amp;", "&gt;", "&lt;" turned back and CR and LF
//   turned into blanks;
// - "DATETIME": the text "yyyy-mm-dd hh:nn:ss" as a QDateTime;
// - "DATE": the text "yyyy-mm-dd" as a QDate;
// - "NUMBER": NormalizeNumberText with "." (1 500,5 gives 1500.5), as decimal
//   text; one that is then no number raises ELoadOrder "Неправильный формат
//   числа [<text>]. Неверное или слишком большое число";
// - "NUMBER_BCD": "." and "," read as the program's decimal separator; a text
//   that is no decimal of at most 18 digits, 14 after the separator
//   (ValidateBcdText), raises ELoadOrder "Неправильный формат числа [<text>].
//   <reason>"; bound as decimal text with ".";
// - "STRING" and a number n: the first n characters, then as without type;
// - any other type raises ELoadOrder "Тип тега <type> не опознан, невозможно
//   преобразовать значение <text>" (the writer's "ISODATETIME" among them).
// A date that does not read raises EConvertError.
QVariant ValueToSQL(const QString& Text, const QString& ValueType);
