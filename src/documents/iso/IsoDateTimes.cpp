/*
 * Converts between the date texts of XML messages and local date-time values. Texts are trimmed or
 * checked for emptiness first and then parsed. A parse error reaches the caller as EConvertError,
 * except where a text is turned into a QVariant, which gives NULL instead.
 */
#include "documents/iso/IsoDateTimes.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/text/MiscUtil.h"
#include "core/text/XsdDateTime.h"

namespace {

// The workstation's date and time of a parsed dateTime: a zone-less value is
// already one.
QDateTime Local(const QDateTime& parsed)
{
    if (parsed.timeSpec() == Qt::LocalTime)
        return QDateTime(parsed.date(), parsed.time());
    return Clock::utcToLocal(parsed);
}

} // namespace

QString LocalDateTimeToXsdUtc(const QDateTime& local)
{
    if (!local.isValid())
        return {};
    return Clock::localToUtc(local).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QDateTime XsdDateTimeToLocal(const QString& text)
{
    if (text.trimmed().isEmpty())
        return {};
    return Local(XsdTextToDateTime(text));
}

QVariant XsdDateTimeToLocalOrNull(const QString& text)
{
    try {
        const QDateTime local = XsdDateTimeToLocal(text);
        // An empty text arrives here as an invalid moment, not as an exception, so both cases end
        // as NULL.
        return local.isValid() ? QVariant(local) : QVariant();
    } catch (const EConvertError&) {
        return {};
    }
}

QString VariantToXsdUtc(const QVariant& value)
{
    if (value.isNull() || !value.canConvert<QDateTime>())
        return {};
    return LocalDateTimeToXsdUtc(value.toDateTime());
}

QVariant MeetingDateOf(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    try {
        return IsoXmlToDate(trimmed);
    } catch (const EConvertError&) {
    }
    try {
        // Conversion comes before the date is taken: 2024-06-10T22:30:00Z in UTC+3 gives 11 June.
        return Local(XsdTextToDateTime(trimmed)).date();
    } catch (const EConvertError&) {
    }
    const QDate own = QDate::fromString(trimmed, QStringLiteral("dd.MM.yyyy"));
    return own.isValid() ? QVariant(own) : QVariant();
}

QString MeetingDateText(const QVariant& value)
{
    if (value.isNull() || !value.canConvert<QDate>())
        return {};
    const QDate date = value.toDate();
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QDateTime DeadlineToLocal(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const qsizetype t = trimmed.indexOf(QLatin1Char('T'));
    if (t < 0)
        return QDateTime(IsoXmlToDate(trimmed), QTime(0, 0));
    // Only the part from "T" on is searched, since the hyphens of 2024-06-10 would pass for a
    // negative offset.
    const QString time = trimmed.mid(t);
    const bool explicitOffset = time.contains(QLatin1Char('+')) || time.contains(QLatin1Char('-'));
    const QDateTime parsed = XsdTextToDateTime(trimmed);
    if (explicitOffset)
        return Clock::utcToLocal(parsed);
    // Copying only the fields drops a "Z": 12:00:00Z stays 12:00 local, where XsdDateTimeToLocal
    // would shift it.
    return QDateTime(parsed.date(), parsed.time());
}

QString LocalDateTimeToXsdWithOffset(const QDateTime& local)
{
    if (!local.isValid())
        return {};
    // Attaching the zone, not a fixed offset, lets summer and winter dates each get their own
    // offset.
    return QDateTime(local.date(), local.time(), Clock::timeZone()).toString(Qt::ISODate);
}
