/*
 * Parses a dateTime text in two passes: a regular expression fixes the shape and captures the
 * parts, then QDate, QTime and explicit limits check the values. Failures of either pass leave
 * through badDateTime, which quotes the untrimmed input.
 */
#include "core/text/XsdDateTime.h"

#include "core/Exceptions.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

[[noreturn]] void badDateTime(const QString& text)
{
    throw EConvertError(QStringLiteral("Некорректное значение типа dateTime XML Schema «%1»").arg(text));
}

} // namespace

QDateTime XsdTextToDateTime(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)(?:\.(\d+))?(Z|[+-]\d\d:\d\d)?$)"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch m = form.match(trimmed);
    if (!m.hasMatch())
        badDateTime(text);
    const int hours = m.captured(4).toInt();
    const int minutes = m.captured(5).toInt();
    const int seconds = m.captured(6).toInt();
    const QString fraction = m.captured(7);
    // The fraction is cut or zero-padded to three digits, not rounded: "5" gives 500, "0005" gives
    // 0.
    const int milliseconds = fraction.isEmpty() ? 0 : fraction.left(3).leftJustified(3, QLatin1Char('0')).toInt();
    QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    QTime time(hours, minutes, seconds, milliseconds);
    // QTime rejects hour 24, so this case is turned into 00:00 of the next day before the validity
    // test. An empty fraction passes, as 0 equals 0.
    const bool endOfDay = hours == 24 && minutes == 0 && seconds == 0 && fraction.count(QLatin1Char('0')) == fraction.size();
    if (endOfDay) {
        time = QTime(0, 0);
        date = date.isValid() ? date.addDays(1) : date;
    }
    if (!date.isValid() || !time.isValid())
        badDateTime(text);

    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    if (zone == QLatin1String("Z"))
        return QDateTime(date, time, Qt::UTC);
    const int zoneHours = zone.mid(1, 2).toInt();
    const int zoneMinutes = zone.mid(4, 2).toInt();
    // The pattern admits any two digits here; this caps the offset at 14:00 either way, so
    // "+14:01" (841 minutes) is refused.
    if (zoneMinutes > 59 || zoneHours * 60 + zoneMinutes > 14 * 60)
        badDateTime(text);
    const int offset = (zoneHours * 3600 + zoneMinutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    return QDateTime(date, time, Qt::OffsetFromUTC, offset);
}
