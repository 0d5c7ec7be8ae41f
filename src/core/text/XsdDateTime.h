#pragma once

#include <QDateTime>
#include <QString>

// The XML Schema dateTime reader: "yyyy-mm-ddThh:mm:ss", a fraction of a second
// of any length (kept to the millisecond), and "Z" or a zone "+hh:mm"/"-hh:mm";
// "24:00:00" is the midnight that ends the day. A text without a zone is a local
// time; one with a zone is that moment (toLocalTime() and toUTC() give its local
// and UTC values). Blanks around the text are ignored. Any other text raises
// EConvertError "Некорректное значение типа dateTime XML Schema «%s»".
QDateTime XsdTextToDateTime(const QString& text);
