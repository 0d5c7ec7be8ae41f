#pragma once

#include "core/text/Bcd.h"

#include <QChar>
#include <QString>

// The rules by which the decimal edits take, check and show an exact decimal
// typed as text. The text an edit holds uses the program's decimal separator
// (DecimalSeparator) and never thousands separators; only the grouped display
// of the free edit, shown while it is not focused, has them.

// What an edit of exact decimals admits.
struct TBcdEditLimits
{
    int precision = 18;        // most digits before the decimal separator
    int scale = 14;            // most digits after it
    bool positiveOnly = false; // no minus sign
};

// The edit a key is typed into.
struct TBcdTyping
{
    QString text;      // its text before the key
    int selStart = 0;  // the caret, or where the selection begins
    int selLength = 0; // the characters selected (replaced by the key)
    // The data-aware edit: a typed full stop or comma is its decimal separator,
    // and the bound field's valid characters (empty: any) are asked first.
    bool dataAware = false;
    QString fieldValidChars;
};

// The typing rule of both edits. Control characters pass unchanged. A
// printable key is dropped (answered as character 0; the edit beeps) when
// the bound field refuses it, when it is a minus sign on a positive-only
// data-aware edit, a minus sign or a decimal separator the text already holds,
// a minus sign away from the start, or when the text it would make has a
// minus sign past its first character or fails ValidateBcdText. Otherwise the
// character to put in is answered: the key itself, or the separator for a full
// stop or comma typed into the data-aware edit.
QChar BcdKeyFilter(QChar key, const TBcdTyping& typing, const TBcdEditLimits& limits);

// What a typed key puts into the edit: BcdKeyFilter's character, with a full
// stop or comma taken for the decimal separator in either edit; and a
// separator typed where no integer digit stands before it (an empty text, or
// after a lone minus sign) comes with a "0" in front ("0,"), since the
// separator alone is no number. Empty when the key is dropped.
QString BcdKeyInsertion(QChar key, const TBcdTyping& typing, const TBcdEditLimits& limits);

// ValidateBcdText with the edit's limits.
bool CheckBcdText(const QString& text, const TBcdEditLimits& limits, QString& errorText);

// The valid characters given to a text field bound to a data-aware edit: the
// digits, the minus sign unless positive-only, the decimal separator unless
// the scale is 0.
QString BcdFieldValidChars(const TBcdEditLimits& limits);

// The text as shown once the user leaves the edit: leading zeros and trailing
// zeros of the fraction dropped, a missing integer part or a fraction after a
// trailing separator made "0", the minus sign kept ("007,500" gives "7,5",
// "-,50" gives "-0,5", "12," gives "12,0", "-0" stays). A text of zeros alone
// gives "0", so a typed zero is never taken for an empty value; an empty text
// stays empty.
QString NormalizeBcdText(const QString& text);

// The text (with the program's separator) as a decimal; "-" alone is zero.
// False, and zero, for a text that is not a decimal.
bool BcdTextToValue(const QString& text, TBcd& value);

// The value with the program's separator, no trailing zeros and no groups:
// what the free edit shows while it is focused ("1234567,5").
QString BcdPlainText(const TBcd& value);

// The value rounded to the scale, its integer digits grouped by three with
// the thousands separator and a full stop before its decimals whatever the
// program's separator, with as many decimals as it has ("1,234,567.5").
QString BcdGroupedText(const TBcd& value, int scale, QChar thousandSeparator = QLatin1Char(','));

// What the free edit shows for a value while it is not focused: the grouped
// text when the display is grouped, else the normalised plain text.
QString BcdShownText(const TBcd& value, int scale, bool showGroupSeparated,
                     QChar thousandSeparator = QLatin1Char(','));

// Leaving the free edit. An empty text makes the value 0 and stays empty. A
// text that fails the check answers false with the message and changes
// nothing. Otherwise the value becomes the text's number and the text its
// shown form (BcdShownText).
bool LeaveBcdText(QString& text, TBcd& value, const TBcdEditLimits& limits, bool showGroupSeparated,
                  QString& errorText, QChar thousandSeparator = QLatin1Char(','));

// Leaving the data-aware edit after the user changed its text: the text is
// normalised and then checked; false with the message when it fails.
bool LeaveBcdFieldText(QString& text, const TBcdEditLimits& limits, QString& errorText);
