#pragma once

#include <QString>

// The check of a decimal typed or read as text before it becomes an exact
// decimal of a given precision and scale, with the program's decimal
// separator (DecimalSeparator):
// - an empty text and "-" alone are acceptable;
// - a text that is no decimal (letters, two separators, a separator other than
//   the program's, more digits than a decimal holds) gives "Неверное или
//   слишком большое число";
// - with positiveOnly a negative number gives "Допускается ввод только
//   положительных чисел.";
// - zero is acceptable whatever its form;
// - more decimals than the scale give "Введено слишком много знаков после
//   запятой (максимальное количество знаков - <scale>)";
// - more characters before the separator than the precision (a leading sign
//   not counted) give "Введено слишком много знаков до запятой (максимальное
//   количество знаков - <precision>)", unless they are only zeros.
// True with an empty errorText when acceptable; False with the message otherwise.
bool ValidateBcdText(const QString& text, int precision, int scale, bool positiveOnly, QString& errorText);
