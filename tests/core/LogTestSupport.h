#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

// What the log tests share: the fixed moment their clock shows and the log read back.
namespace logtest {

// 05.03.2024 14:07:09.042, as every line written under the test clock is stamped.
inline QDateTime fixedMoment()
{
    return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 42));
}
inline QString stamp()
{
    return QStringLiteral("05.03.2024 14:07:09.042\t");
}
inline QString continuation()
{
    return QString(19, QLatin1Char(' ')) + QLatin1Char('\t');
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The lines of a log file (UTF-8, each ending with CR LF); the text after the last CR LF,
// if any, comes last.
inline QStringList readLines(const QString& path)
{
    QStringList lines = QString::fromUtf8(readBytes(path)).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace logtest
