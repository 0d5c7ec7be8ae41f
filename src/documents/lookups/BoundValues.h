#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// Values as the document routines bind them into their statements.

// The text on one line: carriage returns and line feeds as blanks, as every
// text the journal and the information rows keep.
inline QString OneLine(const QString& text)
{
    QString line = text;
    return line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// NULL for an empty text, else the text on one line.
inline QVariant TextOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(OneLine(text));
}

// NULL for an invalid date-time, else the date-time.
inline QVariant DateTimeOrNull(const QDateTime& value)
{
    return value.isValid() ? QVariant(value) : QVariant(QMetaType::fromType<QDateTime>());
}
