#pragma once

#include <QChar>
#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

class QLocale;

// The rules by which the date edits read a typed date and write it into a
// field, apart from any window.

// Two-digit years up to this are of the 2000s, above it of the 1900s.
inline constexpr int DefaultTwoDigitYearBasis = 30;

// Where day, month and year stand among the words of a typed date, and the
// separator the edits put between them; both come from the short date format.
struct TDateTextLayout
{
    int dayPos = 1;
    int monthPos = 2;
    int yearPos = 3;
    QChar separator = QLatin1Char('.');

    // The positions are read from the second and third words of the format
    // (split at blanks , - . / \): a word beginning with d, m or y (either
    // case) puts the day, month or year there; a part no word places takes
    // position 1. The separator is the format's first character that is
    // neither a letter, a quote nor a blank.
    static TDateTextLayout FromFormat(const QString& shortDateFormat);
    static TDateTextLayout FromLocale(const QLocale& locale);
    // That of the program's default locale.
    static TDateTextLayout Current();
};

// The date as the edits show it: day and month of two digits, the year of
// four, in the layout's order and with its separator ("05.03.2024"); an
// invalid date gives an empty text.
QString FormatDateText(const QDate& date, const TDateTextLayout& layout = TDateTextLayout::Current());

// The input mask of a masked date edit: two, two and four digit places in the
// layout's order and with its separator, blanks shown as '_'.
QString DateInputMask(const TDateTextLayout& layout = TDateTextLayout::Current());

// A typed blank , - . / or \ becomes the layout's separator; any other
// character stays as it is.
QChar DateTypedChar(QChar typed, const TDateTextLayout& layout = TDateTextLayout::Current());

// True when the text holds nothing but blanks , - . / \, NUL characters, the
// layout's separator and the mask's blank character: such a text is the empty
// date, never parsed and never an error.
bool DateTextIsEmpty(const QString& text, const TDateTextLayout& layout = TDateTextLayout::Current(),
                     QChar maskBlank = QLatin1Char('_'));

// Reads a typed date. A missing month is today's, or the month before when
// today's day is below the typed day (the latest past date with that day); a
// missing year is today's, one less when that month is still to come this
// year, and one less again when the month fell below January (it then becomes
// December). A year below 100 typed with one or two digits is of the 2000s up
// to the basis and of the 1900s above it. No date when the day is missing, or
// day, month and year (1 to 9999) make no calendar date.
std::optional<QDate> ParseDateText(const QString& text, const QDate& today,
                                   int twoDigitYearBasis = DefaultTwoDigitYearBasis,
                                   const TDateTextLayout& layout = TDateTextLayout::Current());

// The warning when a wrong date leaves the edit (no full stop).
QString DateExitMessage(const QString& text);
// The conversion error when a wrong date is written into its field (with a full stop).
QString DateWriteErrorMessage(const QString& text);

// The date a field's value shows: the date part of a date or date-time, else
// no date.
QDate DateOfFieldValue(const QVariant& stored);

// What a date edit writes into a field that holds `stored`: no date gives
// NULL (even when the field held a time of day); a date keeps the time of day
// a stored date-time has, and is a plain date otherwise.
QVariant DateFieldValue(const QDate& date, const QVariant& stored);

// The typed text as the value for a field that holds `stored`: an empty text
// gives NULL, a date as DateFieldValue; a text that is no date raises
// EConvertError with DateWriteErrorMessage.
QVariant DateTextFieldValue(const QString& text, const QVariant& stored, const QDate& today,
                            int twoDigitYearBasis = DefaultTwoDigitYearBasis,
                            const TDateTextLayout& layout = TDateTextLayout::Current());
