#pragma once

#include <QString>
#include <QStringList>

class QDate;
class QDateTime;
class TBcd;

// Text, number and date formatting shared by the whole workstation: Russian
// amounts in words, the ISO dates of the exchange XML, number texts typed by
// users, SQL quoting, joining and splitting, and the trace hook.

// The decimal separator of the program's format settings ("." unless set).
QChar DecimalSeparator();
// Sets the decimal separator of the format settings; answers the previous one.
QChar SetDecimalSeparator(QChar separator);

// A number text (with the settings' decimal separator) in Russian words.
// Mode 1: masculine; 3: feminine units; 0: "... руб. ... коп." in words;
// 4: roubles in words, kopecks in digits. Raises EConvertError on a text
// that is not a number.
QString NumberToWords(const QString& numberText, int mode);
// A floating amount in words or digits (modes 0, 1, 2, 3; any other gives an
// empty text), between prefix and suffix, runs of blanks reduced to one.
QString FormatAmount(int mode, const QString& prefix, const QString& suffix, double value);
// prefix + NumberToWords(value, mode) + suffix; modes other than 0, 1, 3, 4 raise.
QString BcdToText(const TBcd& value, int mode, const QString& prefix, const QString& suffix);

// "yyyy-mm-dd" (empty for a null date).
QString DateToIsoXml(const QDate& date);
QString DateToIsoXml(const QDateTime& dateTime);
// "yyyy-mm-ddThh:nn:ss" (empty for a null date-time).
QString DateTimeToIsoXml(const QDateTime& dateTime);
// An ISO XML date "yyyy-mm-dd" (or "yyyy/mm/dd"), optionally with "Z" or a zone
// offset "+hh:mm" / "-hh:mm" (ignored); any other form raises EConvertError.
QDate IsoXmlToDate(const QString& text);
// An ISO XML date-time "yyyy-mm-ddThh:nn:ss", optionally with hundredths of a
// second ".ff" and "Z" or a zone offset (ignored); any other form raises EConvertError.
QDateTime IsoXmlToDateTime(const QString& text);
// A date in the given format ("dd.mm.yyyy", "yyyy-mm-dd", "dd.mm.yy" ...), one
// separator character and a time "hh:nn:ss" in the last 8 characters; raises EConvertError.
QDateTime StdTextToDateTime(const QString& dateFormat, const QString& text);
// The same as StdTextToDateTime.
QDateTime TextToDateTimeFmt(const QString& dateFormat, const QString& text);

// The text from the (1-based) position to its end.
QString StrFrom(const QString& text, int position);
// A number text with any "," and "." group separators removed and the decimal
// one turned into the given separator; blanks removed.
QString NormalizeNumberText(const QString& text, QChar decimalSeparator);
// The value in the general number format (up to 15 significant digits) with ".".
QString FloatToStrDot(double value);
// Every character code shifted by delta (modulo 65536); -delta undoes it.
QString ShiftStr(const QString& text, qint8 delta);
// A new GUID as text: 36 characters of lower-case hexadecimal digits in
// groups of 8, 4, 4, 4 and 12 joined by hyphens, without braces.
QString NewGuidString();
// Apostrophes (or, with doubleQuotes, double quotes) doubled, CR and LF turned
// into blanks, and with collapseBlanks runs of blanks reduced to one.
QString EscapeQuotes(const QString& text, bool doubleQuotes = false, bool collapseBlanks = false);
// Splits at the first ch: head before it, tail after it; without ch, head is
// empty and tail is the whole text.
void SplitAtChar(const QString& text, QChar ch, QString& head, QString& tail);
// The lines joined by the separator, each between quote characters when quote is set.
QString JoinStrings(const QStringList& lines, bool quote, QChar quoteChar, const QString& separator);
// The 8-bit text without any occurrence of ch.
QByteArray RemoveCharA(const QByteArray& text, char ch);
// Copies each name=value line of source with a non-empty name into destination
// (names compared without regard to case) when overwrite is set or the name is missing there.
void MergeValues(QStringList& destination, const QStringList& source, bool overwrite);

// The format text (with "%s" directives) filled with the arguments; raises
// EConvertError when the format does not suit them.
QString FormatTraceArgs(const QString& format, const QStringList& args);

// A receiver of trace lines: its user data, then what TraceMessage was given.
// argHigh is the highest argument index (-1: no arguments, the format text is the message).
using TTraceHandler = void (*)(void* userData, const QString& category, const QString& category2, int level,
                               const QString& context, int argHigh, const QStringList& args, const QString& format,
                               const QString& moduleName);

// Installs the process-wide trace handler (nullptr removes it).
void SetTraceHandler(TTraceHandler handler, void* userData);
// The process-wide trace handler and, when asked, its user data.
TTraceHandler GetTraceHandler(void** userData = nullptr);
// Installs the calling thread's own trace handler, which takes precedence.
void SetThreadTraceHandler(TTraceHandler handler, void* userData);
// Switches the echo of trace lines to the standard output (off by default).
void SetTraceConsoleEcho(bool on);
bool TraceConsoleEcho();

// The trace hook: echoes the line when switched on, then hands it to the
// thread's handler, or else to the process-wide one.
void TraceMessage(const QString& category, const QString& category2, int level, const QString& context, int argHigh,
                  const QStringList& args, const QString& format, const QString& moduleName);
// TraceMessage with the category given twice.
void TraceFmt(const QString& category, int level, const QString& moduleName, const QString& context,
              const QStringList& args, const QString& format);
