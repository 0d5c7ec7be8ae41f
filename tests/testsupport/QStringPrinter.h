#pragma once

#include <QString>

#include <ostream>

// GoogleTest prints a QString in a failure message as its text in quotes, not
// as the bytes of the object (a carriage return shown as "\\r").
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << QString(s).replace(QLatin1Char('\r'), QStringLiteral("\\r")).toStdString() << '"';
}
