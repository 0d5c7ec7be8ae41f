/*
 * Cleans, tests and converts user and exchange text, parses numbers typed with either separator,
 * and packs dataset rows into variants that can be searched by field name. Number handling reads
 * the separator from DecimalSeparator() on each call, so the same input can give different text
 * after that setting changes. One internal helper turns variants into text for quoting, for
 * comparing fields and for reading saved rows, which keeps their notion of an empty value the
 * same. A saved row carries its names as its last element, and the lookup by name depends on that
 * layout.
 */
#include "core/text/StrUtils.h"

#include "core/text/Bcd.h"
#include "core/data/DataSet.h"
#include "core/Exceptions.h"
#include "core/text/LibVar.h"
#include "core/text/MiscUtil.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QStringList>

namespace {

// Paired by index with the Latin string below: the letter found at position 8 here is replaced by
// the one at position 8 there. Both must keep the same length and order.
const QString kCyrillicLookAlikes = QStringLiteral("АВЕКМНОРСТХаеорсх");
const QString kLatinLookAlikes = QStringLiteral("ABEKMHOPCTXaeopcx");
const QString kSwiftCharset =
    QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,-()'+:?\r\n");
// The plain double quote is left out because it is what these marks are turned into; existing ones
// pass through unchanged and then merge with the converted ones.
const QString kQuoteMarks = QStringLiteral("'«»`<>");

// Indexed by month number minus one, so January must stay first.
const char16_t* const kGenitiveMonths[] = {u"января", u"февраля", u"марта",    u"апреля",  u"мая",    u"июня",
                                           u"июля",   u"августа", u"сентября", u"октября", u"ноября", u"декабря"};

// The depository's own names, in the order they are tried.
const char16_t* const kOwnNames[] = {
    u"зао орванта",
    u"зао квб",
    u"закрытое акционерное общество орванта",
    u"нп квб",
    u"нп орванта",
    u"нко зао квб",
    u"небанковская кредитная организация закрытое акционерное общество орванта",
};

QString collapseBlanks_StrUtils(const QString& text)
{
    return CollapseRepeatedChar(text, QLatin1Char(' '));
}

// The value as Delphi-style text: numbers with the settings' decimal separator,
// dates as dd.mm.yyyy (with the time when it is not midnight).
QString variantText(const QVariant& value)
{
    // A null value becomes an empty text, which VarToQuotedText writes as NULL and
    // SetFieldIfChanged treats as equal to an empty string.
    if (value.isNull() || !value.isValid())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // FloatToStrDot writes a point whatever the settings are, so the point is swapped
        // afterwards: 1.5 gives "1,5" when the separator is a comma.
        return FloatToStrDot(value.toDouble()).replace(QLatin1Char('.'), DecimalSeparator());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd.MM.yyyy"))
                                        : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    default:
        return value.toString();
    }
}

// Reports failure through the result, so callers must test it before using the value. The text is
// taken by value because it is rewritten here.
bool toDouble(QString text, double* value)
{
    // Both marks end up as a point, the form the C locale reads, so "1,5" and "1.5" both give 1.5.
    // Group separators are not recognised: "1,234.5" becomes "1.234.5" and fails.
    const QChar separator = DecimalSeparator();
    text.replace(QLatin1Char(','), separator).replace(QLatin1Char('.'), separator);
    if (separator != QLatin1Char('.'))
        text.replace(separator, QLatin1Char('.'));
    bool ok = false;
    *value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok;
}

} // namespace

bool StrCharsInSet(const QString& text, const QString& set)
{
    for (const QChar c : text)
        if (c.unicode() > 255 || !set.contains(c))
            return false;
    return true;
}

bool StrCharsIn(const QString& text, const QString& allowed)
{
    for (const QChar c : text)
        if (!allowed.contains(c))
            return false;
    return true;
}

bool StrContainsAnyChar(const QString& text, const QString& chars)
{
    for (const QChar c : text)
        if (chars.contains(c))
            return true;
    return false;
}

bool WordInList(const QString& value, const QString& list, const QString& delimiters)
{
    QString word;
    // Empty words are skipped, so an empty value matches nothing even in a list such as "a;;b".
    // Words are not trimmed: with ";" as the delimiter, "A; B" holds " B", which does not equal
    // "B".
    auto matches = [&] { return !word.isEmpty() && word.compare(value, Qt::CaseInsensitive) == 0; };
    for (const QChar c : list) {
        if (delimiters.contains(c)) {
            if (matches())
                return true;
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no delimiter after it and is tested here.
    return matches();
}

QString CollapseRepeatedChar(const QString& text, QChar ch)
{
    QString result;
    result.reserve(text.size());
    // A character is dropped only when it and the last one kept are both ch; the isEmpty test must
    // come before back(), which needs a non-empty string.
    for (const QChar c : text)
        if (c != ch || result.isEmpty() || result.back() != ch)
            result += c;
    return result;
}

QString CyrToLatLookAlike(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        const qsizetype at = kCyrillicLookAlikes.indexOf(c);
        if (at >= 0)
            c = kLatinLookAlikes.at(at);
    }
    return result;
}

bool IsSwiftCharset(const QString& text)
{
    return StrCharsIn(text, kSwiftCharset);
}

// Inside this function the third parameter hides the helper of the same name; here it is only a
// flag.
QString QuoteEscape(const QString& text, bool doubleQuotes, bool collapseBlanks_StrUtils)
{
    return EscapeQuotes(text, doubleQuotes, collapseBlanks_StrUtils);
}

QString NormalizeQuotes(const QString& text)
{
    QString result = text;
    // Tabs are converted before the collapse so that a mixed run of tabs and blanks shrinks to one
    // blank.
    result.replace(QLatin1Char('\t'), QLatin1Char(' '));
    result = collapseBlanks_StrUtils(result.trimmed());
    // Marks are unified before runs are reduced, so different marks standing side by side merge as
    // well: «'A'» first gets two double quotes on each side, then one.
    result = ReplaceChars(result, kQuoteMarks, QStringLiteral("\""));
    return CollapseRepeatedChar(result, QLatin1Char('"'));
}

QString ReplaceChars(const QString& text, const QString& chars, const QString& replacement)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (chars.contains(c))
            result += replacement;
        else
            result += c;
    }
    return result;
}

QString XmlEscape(const QString& text)
{
    QString result = text;
    // The ampersand has to go first; otherwise the ampersands brought in by the next two
    // replacements would be escaped again.
    result.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    result.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    result.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    return result;
}

QString XmlUnescape(const QString& text)
{
    // One pass: a character produced by one escape never starts another.
    static const struct { QLatin1StringView escape; QChar ch; } escapes[] = {
        {QLatin1StringView("&amp;"), QLatin1Char('&')},
        {QLatin1StringView("&gt;"), QLatin1Char('>')},
        {QLatin1StringView("&lt;"), QLatin1Char('<')},
    };
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        bool replaced = false;
        if (text.at(i) == QLatin1Char('&')) {
            for (const auto& e : escapes) {
                if (QStringView(text).mid(i).startsWith(e.escape)) {
                    result += e.ch;
                    i += e.escape.size();
                    replaced = true;
                    break;
                }
            }
        }
        // An ampersand that starts none of the three escapes is copied as it is, and this step
        // also moves the index on.
        if (!replaced)
            result += text.at(i++);
    }
    return result;
}

QString XmlTextClean(const QString& text, bool drop)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        // Tab, CR and LF fall under this test too, so line breaks do not survive.
        if (c.unicode() < 32) {
            if (!drop)
                result += QLatin1Char(' ');
        } else {
            result += c;
        }
    }
    return XmlEscape(result);
}

QString VarToQuotedText(const QVariant& value)
{
    const QString text = variantText(value);
    if (text.isEmpty())
        return QStringLiteral("NULL");
    return QLatin1Char('"') + QuoteEscape(text, false, false) + QLatin1Char('"');
}

// Compares whole leading words, with quotes acting as word breaks. ЗАО "Орванта" Филиал splits
// into three words, and the first two joined by a blank equal "зао орванта", so it is accepted
// whatever follows.
bool IsValidOrgName(const QString& name)
{
    QString text = collapseBlanks_StrUtils(name).trimmed();
    text = ReplaceChars(text, kQuoteMarks, QStringLiteral("\""));
    while (text.contains(QStringLiteral("\"\"")))
        text.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    QStringList words;
    QString word;
    for (const QChar c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char(' ') || c == QLatin1Char('"')) {
            if (!word.isEmpty())
                words << word;
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        words << word;
    for (const char16_t* ownName : kOwnNames) {
        const QString phrase = QString::fromUtf16(ownName);
        // The number of words in the phrase is its blanks plus one, so phrases in the table must
        // use single blanks.
        const qsizetype n = phrase.count(QLatin1Char(' ')) + 1;
        if (words.size() >= n && words.mid(0, n).join(QLatin1Char(' ')).compare(phrase, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString PluralEnding(int count)
{
    if (count < 0)
        return QStringLiteral("ов");
    // The teens are settled before the last digit is looked at: 111 leaves 11 and takes "ов",
    // though it ends in 1, while 121 leaves 21 and takes the empty ending.
    const int lastTwo = count % 100;
    if (lastTwo >= 11 && lastTwo <= 14)
        return QStringLiteral("ов");
    switch (count % 10) {
    case 1: return QString();
    case 2:
    case 3:
    case 4: return QStringLiteral("а");
    default: return QStringLiteral("ов");
    }
}

QString FormatDateWords(const QString& suffix, const QString& noDateText, bool leadingZero, const QDate& date)
{
    // This check also guards the month table, since an invalid date has month 0 and would index
    // before its start.
    if (!date.isValid())
        return noDateText;
    const QString day = leadingZero ? QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')) : QString::number(date.day());
    return day + QLatin1Char(' ') + QString::fromUtf16(kGenitiveMonths[date.month() - 1]) + QLatin1Char(' ')
           + QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')) + suffix;
}

double StrToFloatEx(const QString& text)
{
    QString compact = text;
    // Blanks used to group thousands are removed, so "1 234,5" gives 1234.5. The error message
    // still quotes the text as typed.
    compact.remove(QLatin1Char(' '));
    double value = 0;
    if (!toDouble(compact, &value))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

// Inner blanks are not removed here, unlike in StrToFloatEx, so "1 234" gives 0. The caller cannot
// tell a bad text from a real zero.
double StrToFloatAny(const QString& text)
{
    double value = 0;
    return toDouble(text, &value) ? value : 0.0;
}

QChar NumericKeyFilter(QChar key)
{
    if (key == DecimalSeparator())
        return key;
    return DigitKeyFilter(key);
}

QChar DigitKeyFilter(QChar key)
{
    const char16_t code = key.unicode();
    // Control codes must pass so that keys such as Backspace and Enter keep working in the input
    // field.
    if (code < 32 || code == u' ' || (code >= u'0' && code <= u'9'))
        return key;
    return QChar(0);
}

QString NormalizeNumberText2(const QString& text, QChar separator)
{
    return NormalizeNumberText(text, separator);
}

QString NormalizeAmountText(const QString& text, QChar separator)
{
    QString result = NormalizeNumberText(text, separator);
    // Zeros are cut only when a separator is present, so "1200" stays whole. The loop stops at the
    // separator at the latest: "12.00" becomes "12." and then "12".
    if (separator != QLatin1Char('0') && result.contains(separator)) {
        while (result.endsWith(QLatin1Char('0')))
            result.chop(1);
        if (result.endsWith(separator))
            result.chop(1);
    }
    return result;
}

QString FloatToStrDot2(double value)
{
    return FloatToStrDot(value);
}

QString DotToDecimalSeparator(const QString& text)
{
    QString result = text;
    return result.replace(QLatin1Char('.'), DecimalSeparator());
}

TBcd TextToBcd(const QString& text)
{
    const QChar separator = DecimalSeparator();
    QString normal = NormalizeAmountText(text, separator);
    // The text is normalised with the settings' separator and then brought to a point before it is
    // parsed.
    if (separator != QLatin1Char('.'))
        normal.replace(separator, QLatin1Char('.'));
    bool ok = false;
    const TBcd value = TBcd::fromString(normal, &ok);
    // A failed parse gives a default value, so IsZeroNumberText and IsNegativeNumberText do not
    // report bad input.
    return ok ? value : TBcd();
}

bool IsNegativeNumberText(const QString& text)
{
    return TextToBcd(text).sign() < 0;
}

bool IsZeroNumberText(const QString& text)
{
    return TextToBcd(text).isZero();
}

bool BcdIsZero(const TBcd& value)
{
    return value.isZero();
}

QVariant DataSetRowToVariant(const TDataSet& dataSet)
{
    QVariantList row;
    QVariantList names;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const TField& field = dataSet.Fields(i);
        row << field.Value();
        names << field.FieldName().toUpper();
    }
    // The list is wrapped in a QVariant so that it is added as one element; streaming the bare
    // list would append its names one by one. Fields ID = 7 and NAME = "x" give 7, "x", (ID,
    // NAME).
    row << QVariant(names);
    return row;
}

// GetVarFieldValue takes the last element as the list of names, so rows built here have to be read
// by position.
QVariant ClientDataSetRowToVariant(const TDataSet& dataSet)
{
    QVariantList row;
    for (int i = 0; i < dataSet.FieldCount(); ++i)
        row << dataSet.Fields(i).Value();
    return row;
}

bool SetFieldIfChanged(TDataSet& dataSet, const QString& fieldName, const QVariant& value, bool compareOnly)
{
    TField& field = dataSet.FieldByName(fieldName);
    const QVariant current = field.Value();
    // Null and an empty string count as equal, which avoids putting the dataset into edit for a
    // change nobody would see.
    const bool bothEmpty = variantText(value).isEmpty() && field.AsString().isEmpty();
    if (bothEmpty || VarInArray(value, QVariantList{current}))
        return false;
    // The result is true whenever the values differ, even if compareOnly left the field untouched.
    // Edit comes before SetValue so that the dataset is in edit state when the field changes.
    if (!compareOnly) {
        dataSet.Edit();
        field.SetValue(value);
    }
    return true;
}

QVariant GetVarFieldValue(const QVariant& row, const QString& fieldName)
{
    const QString wanted = fieldName.toUpper();
    const QVariantList values = row.toList();
    if (!values.isEmpty()) {
        const QVariantList names = values.last().toList();
        // The second bound keeps the names element itself from being returned as a value. If a
        // name occurs twice, the first one wins; an empty row falls through to the exception.
        for (qsizetype i = 0; i < names.size() && i < values.size() - 1; ++i)
            if (names.at(i).toString().toUpper() == wanted)
                return values.at(i);
    }
    throw Exception(QStringLiteral("GetVarFieldValue:: Поле ") + wanted + QStringLiteral(" не сохранялось в вариант!"));
}

QString GetVarFieldValueStr(const QVariant& row, const QString& fieldName)
{
    // An unknown name still raises, whereas a saved null gives an empty text.
    return variantText(GetVarFieldValue(row, fieldName));
}

bool ValueInArray(const QVariant& value, const QVariantList& array)
{
    return VarInArray(value, array);
}
