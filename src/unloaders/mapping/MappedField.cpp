/*
 * Moves column values between table rows, XML nodes and copied rows, one field object per column.
 * Loading asks a field for GetXMLValue, unloading calls WriteXML, and copying takes GetDBValue.
 * The XML kinds share the path and attribute handling of TXMLField: ReadText finds the text, and
 * WriteValue or WriteElementText creates the missing elements and fills the target. Since writing
 * creates elements, NULL must be tested first or empty elements would appear. The date-time kinds
 * share one WriteXML and differ in the virtual FormatDateTime.
 */
#include "unloaders/mapping/MappedField.h"

#include "core/data/DataSet.h"
#include "core/locks/CounterList.h"
#include "core/text/Bcd.h"
#include "core/text/MiscUtil.h"
#include "core/text/StrUtils.h"
#include "core/text/XsdDateTime.h"
#include "xml/XMLDocHelper.h"
#include "xml/XMLPathUtils.h"
#include "xml/XmlNames.h"

#include <QRegularExpression>

namespace {

// The names of a "\"-separated path; empty names (a leading "\") stand for the start node.
QStringList PathNames(const QString& path)
{
    QStringList names = path.split(QLatin1Char('\\'));
    // So "\Doc\Acct" and "Doc\Acct" both give "Doc", "Acct".
    names.removeAll(QString());
    return names;
}

// A format of the program's date-time notation ("yyyy-mm-dd hh:nn:ss.zzz",
// text in apostrophes) as Qt writes it: "mm" is the month unless it follows
// the hours, "nn" the minutes.
QString QtDateTimeFormat(const QString& format)
{
    // Worked example: "yyyy-mm-dd hh:nn:ss" becomes "yyyy-MM-dd hh:mm:ss". Qt tells months from
    // minutes by case, so the "m" runs need the afterHours flag.
    QString result;
    bool afterHours = false;
    for (int i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = format.indexOf(c, i + 1);
            // A literal with no closing quote runs to the end of the format; mid with -1 takes the
            // rest.
            const QString literal = format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            // Qt quotes with apostrophes alone, so a double-quoted literal changes its quotes and
            // an apostrophe inside it is doubled: "o'clock" in double quotes becomes 'o''clock'.
            result += QLatin1Char('\'') + QString(literal).replace(QLatin1String("'"), QLatin1String("''"))
                      + QLatin1Char('\'');
            i = end < 0 ? int(format.size()) : end + 1;
            continue;
        }
        int run = 1;
        // Runs are matched without case, so "Mm" counts as one run of two.
        while (i + run < format.size() && format[i + run].toLower() == c.toLower())
            ++run;
        const QChar lower = c.toLower();
        if (lower == QLatin1Char('m')) {
            result += QString(run, afterHours ? QLatin1Char('m') : QLatin1Char('M'));
            // Cleared after one run: in "hh:mm dd.mm" the first "mm" is minutes and the second is
            // the month.
            afterHours = false;
        } else if (lower == QLatin1Char('n')) {
            result += QString(run, QLatin1Char('m'));
        } else if (lower == QLatin1Char('h')) {
            result += QString(run, QLatin1Char('h'));
            afterHours = true;
        } else if (lower == QLatin1Char('y') || lower == QLatin1Char('d') || lower == QLatin1Char('s')
                   || lower == QLatin1Char('z')) {
            result += QString(run, lower);
        } else if (c.isLetter()) {
            // Other letters are quoted, since Qt would read some of them as fields, such as "t"
            // for the time zone or "a" for AM/PM.
            result += QLatin1Char('\'') + format.mid(i, run) + QLatin1Char('\'');
        } else {
            result += format.mid(i, run);
        }
        i += run;
    }
    return result;
}

QDateTime LocalDateTime(const QVariant& value)
{
    QDateTime dateTime = value.toDateTime();
    // The formatters below take the clock time and offset from this value, so a date-time held in
    // UTC or another zone is converted first; the moment stays the same.
    return dateTime.timeSpec() == Qt::LocalTime ? dateTime : dateTime.toLocalTime();
}

} // namespace

QString MappedValueText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    // TBcd is a custom metatype whose id is not a compile-time constant, so it cannot be a case
    // label in the switch below.
    if (value.metaType() == QMetaType::fromType<TBcd>())
        return DotToDecimalSeparator(value.value<TBcd>().toString());
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return DotToDecimalSeparator(FloatToStrDot(value.toDouble()));
    case QMetaType::QDate:
        return DateToIsoXml(value.toDate());
    case QMetaType::QDateTime:
        return DateTimeToIsoXml(value.toDateTime());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return value.toString();
    }
}

QDateTime ReadMappedDateTime(const QString& text)
{
    // The order date-times are written "yyyy-mm-dd hh:nn:ss": a file written
    // so reads back.
    static const QRegularExpression spaced(QStringLiteral("^\\s*(\\d{4}-\\d{2}-\\d{2}) (\\d{2}:\\d{2}:\\d{2})\\s*$"));
    // The captures leave out surrounding blanks: " 2024-03-05 10:20:30 " is passed on as
    // "2024-03-05T10:20:30".
    const QRegularExpressionMatch match = spaced.match(text);
    if (match.hasMatch())
        return XsdTextToDateTime(match.captured(1) + QLatin1Char('T') + match.captured(2));
    return XsdTextToDateTime(text);
}

QVariant TMappedField::ColumnValue(const TDataSet& row) const
{
    return row.FieldByName(FFieldName).Value();
}

QString TMappedField::ColumnText(const TDataSet& row) const
{
    return row.FieldByName(FFieldName).AsString();
}

// --- kinds without XML ---

QVariant TStubField::GetXMLValue(int, _xmlNode*) { return QVariant(); }
void TStubField::WriteXML(const TDataSet&, _xmlNode*) {}
QVariant TStubField::GetDBValue(const TDataSet&, int) { return QVariant(); }

QVariant TStaticField::GetXMLValue(int, _xmlNode*) { return FValue; }
void TStaticField::WriteXML(const TDataSet&, _xmlNode*) {}
QVariant TStaticField::GetDBValue(const TDataSet&, int) { return FValue; }

// The counter is asked on every call and nothing is cached, so call this once per inserted row; a
// second call takes another id.
QVariant TPrimaryKeyGeneratorField::GetXMLValue(int, _xmlNode*) { return GetCounterList()->GetNextID(FCounterName); }
void TPrimaryKeyGeneratorField::WriteXML(const TDataSet&, _xmlNode*) {}
QVariant TPrimaryKeyGeneratorField::GetDBValue(const TDataSet&, int) { return GetCounterList()->GetNextID(FCounterName); }

// The key comes from the caller, so the parent row's key must be known before its detail rows are
// loaded or copied.
QVariant TForeignKeyField::GetXMLValue(int parentKey, _xmlNode*) { return parentKey; }
void TForeignKeyField::WriteXML(const TDataSet&, _xmlNode*) {}
QVariant TForeignKeyField::GetDBValue(const TDataSet&, int destParentKey) { return destParentKey; }

QVariant TXMLNotMappedField::GetXMLValue(int, _xmlNode*) { return QVariant(); }
void TXMLNotMappedField::WriteXML(const TDataSet&, _xmlNode*) {}
QVariant TXMLNotMappedField::GetDBValue(const TDataSet& row, int) { return ColumnValue(row); }

// --- TXMLField ---

TXMLField::TXMLField(TXMLDocHelper* doc, int maxLength, QString xmlPath, QString fieldName)
    : TMappedField(std::move(fieldName)), FXMLPath(std::move(xmlPath)), FMaxLength(maxLength), FDoc(doc)
{
}

// The attribute name stands before the path. Both are QString, so swapping them compiles and
// silently targets another node.
TXMLField::TXMLField(TXMLDocHelper* doc, int maxLength, QString attrName, QString xmlPath, QString fieldName)
    : TMappedField(std::move(fieldName))
    , FXMLPath(std::move(xmlPath))
    , FMaxLength(maxLength)
    , FDoc(doc)
    , FAttrName(std::move(attrName))
{
}

_xmlNode* TXMLField::ForceTarget(_xmlNode* node)
{
    // Without a path nothing is created, and a null node would be returned as it is.
    if (FXMLPath.isEmpty())
        return node;
    return ForceNodesBefore(*FDoc, node, PathNames(FXMLPath), true, FFollowingNames);
}

void TXMLField::WriteValue(_xmlNode* node, const QVariant& value, const QString& text)
{
    _xmlNode* target = ForceTarget(node);
    // An attribute receives the typed value and formats it through the document; an element
    // receives the caller's text. A kind that needs one exact form in both passes its text as the
    // value too.
    if (!FAttrName.isEmpty())
        FDoc->AddAttribute(target, FAttrName, value);
    else
        SetNodeText(target, text);
}

void TXMLField::WriteElementText(_xmlNode* node, const QString& text)
{
    SetNodeText(ForceTarget(node), text);
}

QString TXMLField::ReadText(_xmlNode* node, bool cut) const
{
    const int maxLength = cut ? FMaxLength : 0;
    // Kinds that split or parse the text pass cut = false, as a shortened date or a lost separator
    // would change its meaning.
    if (FAttrName.isEmpty())
        return ReadNodeText(*FDoc, FXMLPath, maxLength, node);
    // An attribute field reads its attribute, not the text of its element.
    _xmlNode* target = FXMLPath.isEmpty() ? node : FindNodeByPath(*FDoc, FXMLPath, node);
    const QString text = target ? FDoc->AttrText(target, FAttrName) : QString();
    return maxLength > 0 ? text.left(maxLength) : text;
}

void TXMLField::WriteXML(const TDataSet& row, _xmlNode* node)
{
    const QVariant value = ColumnValue(row);
    // Must come before WriteValue: the target is created there, so NULL leaves no trace in the
    // XML.
    if (!value.isValid() || value.isNull())
        return;
    WriteValue(node, value, ColumnText(row));
}

QVariant TXMLField::GetDBValue(const TDataSet& row, int)
{
    return ColumnValue(row);
}

// --- the XML kinds ---

QVariant TStringField::GetXMLValue(int, _xmlNode* node)
{
    QString text;
    // With neither path nor attribute the text is that of the mapping's node itself, and a null
    // node gives NULL.
    if (!FXMLPath.isEmpty() || !FAttrName.isEmpty())
        text = ReadText(node);
    else if (node)
        text = FMaxLength > 0 ? NodeText(node).left(FMaxLength) : NodeText(node);
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant TBCDField::GetXMLValue(int, _xmlNode* node)
{
    if (!FAttrName.isEmpty()) {
        // The maximum length is not applied to numbers, in attributes or elements: dropping digits
        // would change the value. The text is returned unconverted.
        const QString text = ReadText(node, false);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    _xmlNode* found = FindNodeByPath(*FDoc, FXMLPath, node);
    return found ? QVariant(NodeText(found)) : QVariant();
}

void TBCDField::WriteXML(const TDataSet& row, _xmlNode* node)
{
    const QVariant value = ColumnValue(row);
    if (!value.isValid() || value.isNull())
        return;
    // ColumnText may carry a decimal comma: "1234,56" becomes "1234.56". The same text is passed
    // as the value, so an attribute gets the dot as well.
    const QString text = ColumnText(row).replace(QLatin1Char(','), QLatin1Char('.'));
    WriteValue(node, text, text);
}

QVariant TNumToStringField::GetXMLValue(int, _xmlNode*)
{
    throw EAssertionFailed(QStringLiteral("Abstract Error"));
}

void TNumToStringField::WriteXML(const TDataSet& row, _xmlNode* node)
{
    const QString text = ColumnText(row);
    bool isNumber = false;
    const double number = QString(text).replace(DecimalSeparator(), QLatin1Char('.')).toDouble(&isNumber);
    if (!isNumber)
        return;
    const QString words = FormatAmount(3, QString(), QString(), number);
    WriteValue(node, words, words);
}

QVariant TXSDateField::GetXMLValue(int, _xmlNode* node)
{
    return ReadNodeDate(*FDoc, FXMLPath, node);
}

void TXSDateField::WriteXML(const TDataSet& row, _xmlNode* node)
{
    const QVariant value = ColumnValue(row);
    // A field without a path writes nothing; it does not fall back to the mapping's node. NULL is
    // stopped here because toDate would give an invalid date and an empty element.
    if (FXMLPath.isEmpty() || !value.isValid() || value.isNull())
        return;
    WriteElementText(node, value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
}

QVariant TXSDateTimeField::GetXMLValue(int, _xmlNode* node)
{
    const QString text = ReadText(node, false);
    // An absent or empty text is NULL and never reaches the parser, which throws for a text it
    // cannot read.
    return text.isEmpty() ? QVariant() : QVariant(ReadMappedDateTime(text).toLocalTime());
}

void TXSDateTimeField::WriteXML(const TDataSet& row, _xmlNode* node)
{
    // Without a path nothing is written, even when an attribute is named.
    if (FXMLPath.isEmpty())
        return;
    const QVariant value = ColumnValue(row);
    if (!value.isValid() || value.isNull())
        return;
    // Derived kinds change the output by overriding FormatDateTime, and they can rely on receiving
    // local time. The text doubles as the value so that an attribute gets the same format.
    const QString text = FormatDateTime(LocalDateTime(value));
    WriteValue(node, text, text);
}

QString TXSDateTimeField::FormatDateTime(const QDateTime& value) const
{
    const QString text = value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Seconds to minutes: 10800 gives 180 and "+03:00", -12600 gives -210 and "-03:30". The sign
    // is written apart and both parts use qAbs, so no second minus appears.
    const int offset = value.offsetFromUtc() / 60;
    if (offset == 0)
        return text + QLatin1Char('Z');
    return QString::asprintf("%s%s%.2d:%.2d", text.toUtf8().constData(), offset < 0 ? "-" : "+", qAbs(offset) / 60,
                             qAbs(offset) % 60);
}

QString TUTCDateTimeField::FormatDateTime(const QDateTime& value) const
{
    // The clock time moves with the zone: 13:00 at +03:00 is written as 10:00 with "Z".
    return value.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QVariant TSimpleDateTimeField::GetXMLValue(int, _xmlNode* node)
{
    const QString text = ReadText(node, false);
    return text.isEmpty() ? QVariant() : QVariant(ReadMappedDateTime(text).toUTC());
}

QString TSimpleDateTimeField::FormatDateTime(const QDateTime& value) const
{
    // The local clock time goes out with no offset, so the text alone does not tell the zone.
    return value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// The maximum length is 0, as dates are not cut. An empty attrName makes it an element field.
TCustomDateTimeField::TCustomDateTimeField(TXMLDocHelper* doc, QString format, QString attrName, QString xmlPath,
                                           QString fieldName)
    : TXSDateTimeField(doc, 0, std::move(attrName), std::move(xmlPath), std::move(fieldName))
    , FFormat(std::move(format))
{
}

QString TCustomDateTimeField::FormatDateTime(const QDateTime& value) const
{
    // The format shapes the output alone. Loading is inherited and goes through
    // ReadMappedDateTime, so a format it does not accept can be written but not read back;
    // "yyyy-mm-dd hh:nn:ss" works both ways.
    return value.toString(QtDateTimeFormat(FFormat));
}
