#pragma once

#include <QString>

class QVariant;

// What the statements of the workstation write differently on PostgreSQL than
// on the server its SQL texts were first written for lives here and nowhere
// else: date and date-time literals, the server's current time, a date
// rendered as text, the upper-case function and text literals. Statements are
// built by formatting these fragments into SQL texts.
//
// Text literals rely on standard_conforming_strings, which every connection the
// program opens switches on (RequireStandardConformingStrings):
// a backslash is an ordinary character, only the apostrophe is doubled.
class TSqlDialect
{
public:
    // NULL for an empty value (no value, a null date, an empty text); otherwise the
    // date as date 'yyyy-mm-dd', any time of day left out.
    QString dateLiteral(const QVariant& value) const;
    // NULL for an empty value; otherwise timestamp 'yyyy-mm-dd hh:mm:ss', hours
    // 00-23, fractions of a second dropped (not rounded), 00:00:00 for a bare date.
    QString dateTimeLiteral(const QVariant& value) const;
    // An expression of the server's local date and time when the statement starts
    // (a timestamp without time zone; later statements of a transaction see later times).
    QString currentDateTime() const;
    // The SQL expression (a date or timestamp) rendered as the text dd.mm.yyyy; NULL stays NULL.
    QString dateAsText(const QString& expression) const;
    // The name of the function that turns a text into upper case (Cyrillic included).
    QString upperFunction() const;
    // NULL for a null value; otherwise the value's text as a string literal in
    // apostrophes, apostrophes doubled, every other character kept.
    QString textLiteral(const QVariant& value) const;
};

// DateToSQL: the dialect's date literal of the value, or NULL.
QString DateToSQL(const QVariant& value);
// DateTimeToSQL: the dialect's date-time literal of the value, or NULL.
QString DateTimeToSQL(const QVariant& value);
// SQLNow: the expression of the server's current date and time.
QString SQLNow();
// SQLDateText: the expression rendered as the text dd.mm.yyyy.
QString SQLDateText(const QString& expression);
// SQLUpperFunc: the name of the upper-case function.
QString SQLUpperFunc();
// TextToSQL: the value as a complete string literal, or NULL for a null value.
QString TextToSQL(const QVariant& value);

// SQLEscape: the text made fit to stand between apostrophes in a statement:
// every apostrophe doubled (every double quote instead, in doubleQuoteMode),
// every carriage return and every line feed turned into one blank, and with
// collapseBlanks every run of blanks reduced to one.
QString SQLEscape(const QString& text, bool doubleQuoteMode = false, bool collapseBlanks = false);
