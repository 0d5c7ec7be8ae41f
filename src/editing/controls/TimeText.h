#pragma once

#include <QChar>
#include <QString>
#include <QTime>

class QLocale;

// The rule by which the time edits read and write a time of day.

// The three separators of the locale that may stand between hours, minutes
// and seconds besides blanks.
struct TTimeSeparators
{
    QChar time = QLatin1Char(':');
    QChar decimal = QLatin1Char('.');
    QChar thousands = QLatin1Char(',');
    // Not a separator of times; the data-aware edit counts it as blank.
    QChar date = QLatin1Char('.');

    // The separators of a locale (the time and date separators are the first
    // character of its short time or date format that is no letter).
    static TTimeSeparators FromLocale(const QLocale& locale);
    // Those of the program's default locale.
    static TTimeSeparators Current();
    bool Contains(QChar ch) const { return ch == time || ch == decimal || ch == thousands; }
};

// Reads the trimmed text as hours, minutes and seconds: words split at blanks
// and the separators. An empty text or hours that are no number give false;
// minutes that are no number count as 0, seconds that are no number as
// defaultSeconds; hours above 23 or minutes or seconds of 60 or more
// (negative values count as too large) give false. Otherwise the time is set
// and the answer is true.
bool ParseTimeText(const QString& text, int defaultSeconds, QTime& time,
                   const TTimeSeparators& separators = TTimeSeparators::Current());

// "HH<sep>NN" or, with seconds, "HH<sep>NN<sep>SS".
QString FormatTimeText(const QTime& time, bool showSeconds,
                       const TTimeSeparators& separators = TTimeSeparators::Current());

// The typing filter of the time edits: whether the character may be typed
// after the text that stands before the caret. A printable character passes
// only when it is a digit, a blank or a separator, and a blank or separator
// not directly after another blank or separator; control characters pass.
bool TimeCharAccepted(QChar ch, const QString& textBeforeCaret,
                      const TTimeSeparators& separators = TTimeSeparators::Current());

// True when the text holds nothing but blanks, NUL characters and the date,
// time and thousands separators: a data-aware time edit then leaves its field alone.
bool TimeTextIsBlank(const QString& text, const TTimeSeparators& separators = TTimeSeparators::Current());
