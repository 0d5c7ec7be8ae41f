#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// The dates and times of the ISO 20022 messages: the XML holds them as texts, the
// stored rows as the workstation's local time (its clock and time zone,
// Clock::timeZone()).

// A moment stored as the workstation's local time in XML Schema dateTime form
// in UTC: 10:30 in UTC+3 is "2024-03-01T07:30:00.000Z"; empty for an invalid one.
QString LocalDateTimeToXsdUtc(const QDateTime& local);

// An XML Schema dateTime as the workstation's local date and time: a value with
// "Z" or an offset is converted to the workstation's time zone, one without is
// taken as written. An empty text is no moment (invalid); any other text that
// is no dateTime raises EConvertError.
QDateTime XsdDateTimeToLocal(const QString& text);
// The same as a variant, NULL for a text that does not parse.
QVariant XsdDateTimeToLocalOrNull(const QString& text);
// A variant holding a moment (local time) as XsdUtc text; empty when it holds none.
QString VariantToXsdUtc(const QVariant& value);

// A meeting date: an XML Schema date ("2024-06-10", a zone ignored), the date of
// an XML Schema dateTime on the workstation's clock, or the program's own date
// form "dd.mm.yyyy"; NULL for anything else.
QVariant MeetingDateOf(const QString& text);
// A date in XML Schema date form; empty when the variant holds no date.
QString MeetingDateText(const QVariant& value);

// A deadline: an XML Schema date, or dateTime whose time is followed by an
// explicit offset ("+03:00", "-05:00": the local time of that instant) or not
// ("Z" counts as none here: the value as written). Empty text: invalid; any
// other text that is neither raises EConvertError.
QDateTime DeadlineToLocal(const QString& text);
// A local moment as an XML Schema dateTime with the workstation's offset at
// that moment ("2024-06-10T12:00:00+03:00"); empty for an invalid one.
QString LocalDateTimeToXsdWithOffset(const QDateTime& local);
