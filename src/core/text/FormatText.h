#pragma once

#include <QString>
#include <QVariant>

// Formats a text the way the system's messages and log lines are written:
// "%" [index ":"] ["-"] [width] ["." precision] type, with the types
//   d  integer (precision = least number of digits), u unsigned, x upper-case hex,
//   s  any value as text (precision = most characters; an invalid value is empty),
//   f  fixed point (precision = decimals, 2 by default),
//   e  scientific (precision = significant digits, 15 by default, exponent of 3 digits),
//   g  general, the shortest of fixed and scientific (precision 15 by default);
// "%%" is a percent sign; "%1:s" takes argument 1 and the arguments after it follow on.
// The decimal separator is ".". A missing argument or one of the wrong kind raises
// EConvertError, so a broken message is found where it is written; so does an
// index, width or precision above 4096.
QString FormatText(const QString& format, const QVariantList& args);
