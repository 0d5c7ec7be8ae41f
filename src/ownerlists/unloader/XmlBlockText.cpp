/*
 * Turns stored values into element text and element text back into typed values. On the way out,
 * text is cleaned and escaped before XmlElement wraps it, since XmlElement escapes nothing itself.
 * On the way in, NodeValue finds the element by its path, trims its text and converts it by the
 * kind asked for; absent and empty both end as an invalid value, and malformed dates and numbers
 * raise. Names and the usual dates and numbers are checked by hand-written scans first, with the
 * general Qt routines as the fallback.
 */
#include "ownerlists/unloader/XmlBlockText.h"

#include <QRegularExpression>

#include "core/Exceptions.h"
#include "core/data/DataSet.h"
#include "core/text/Bcd.h"
#include "core/text/MiscUtil.h"
#include "core/text/StrUtils.h"
#include "xml/XmlNames.h"

#include <QDate>

QString XmlElement(const QString& name, const QString& value)
{
    // Both arguments go in by one call, so a "%1" inside the value is not taken for a placeholder.
    return QStringLiteral("<%1>%2</%1>").arg(name, value);
}

QString XmlDateElement(const QString& name, bool wrapInDate, const QDateTime& date)
{
    // 30 December 1899 is day zero of the stored dates and stands for "no date"; anything up to it
    // yields no element at all, not an empty one.
    if (!date.isValid() || date.date() <= QDate(1899, 12, 30))
        return QString();
    const QString text = date.date().toString(QStringLiteral("yyyy-MM-dd"));
    return XmlElement(name, wrapInDate ? XmlElement(QStringLiteral("date"), text) : text);
}

QString XmlText(const QString& text)
{
    QString clean = text;
    // Tabs and line breaks fall under this too, so two lines are joined without a blank between
    // them.
    clean.removeIf([](QChar c) { return c.unicode() < 0x20; });
    // The ampersand must be replaced first, or those of "&lt;" and "&gt;" would be escaped again.
    // "a<b&c" becomes "a&lt;b&amp;c".
    clean.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return clean;
}

QString FieldAsXmlText(const TDataSet& dataSet, const QString& field)
{
    // A column the dataset lacks is treated like a null one, so callers may ask for fields that
    // only some queries select.
    const TField* column = dataSet.FindField(field);
    return column && !column->IsNull() ? XmlText(column->AsString()) : QString();
}

QString YesNoText(const QString& flag)
{
    if (flag == QLatin1String("Y"))
        return QStringLiteral("Yes");
    if (flag == QLatin1String("N"))
        return QStringLiteral("No");
    return flag;
}

QString NumberText(const QString& stored)
{
    if (stored.trimmed().isEmpty())
        return QString();
    const TBcd value = TBcd::parse(NormalizeNumberText(stored, QLatin1Char('.')));
    return value.toString();
}

QString FieldDateElement(const TDataSet& dataSet, const QString& field, const QString& name, bool wrapInDate)
{
    const TField* column = dataSet.FindField(field);
    return column && !column->IsNull() ? XmlDateElement(name, wrapInDate, column->AsDateTime()) : QString();
}

bool NodeNameIs(const xmlNode* node, const QString& name)
{
    return node && NodeName(node).compare(name, Qt::CaseInsensitive) == 0;
}

namespace {

// NodeName(node) == name, without making the node's name a text for an
// element without a prefix: the blocks ask it for every child of every
// element of every shareholder of a list.
bool NodeNameEquals(const xmlNode* node, QStringView name)
{
    // A prefixed name is left to NodeName; the quick comparison below looks at the local name
    // only.
    if (node->type != XML_ELEMENT_NODE || (node->ns && node->ns->prefix))
        return NodeName(node) == name;
    const xmlChar* bytes = node->name;
    qsizetype i = 0;
    for (; i < name.size() && bytes[i]; ++i) {
        const char16_t c = name.at(i).unicode();
        // libxml2 holds names in UTF-8, where a character from 0x80 up takes several bytes, so
        // byte and character no longer pair up.
        if (c >= 0x80)
            return NodeName(node) == name;
        if (bytes[i] != c)
            return false;
    }
    // Both must end together: "id" against "id_type" stops at i = 2 with a byte left over, so the
    // names differ.
    return i == name.size() && !bytes[i];
}

xmlNode* ChildNamedView(const xmlNode* node, QStringView name)
{
    for (xmlNode* child = node ? FirstChildElement(node) : nullptr; child; child = NextElement(child))
        if (NodeNameEquals(child, name))
            return child;
    return nullptr;
}

// The date of a "yyyy-mm-dd" text as QDate::fromString with that format
// reads it; the plain digits, which files hold, without its parser.
QDate FileDate(const QString& text)
{
    const auto digit = [&text](qsizetype i) { return text.at(i).unicode() - u'0'; };
    const auto isDigit = [&text](qsizetype i) { return text.at(i) >= u'0' && text.at(i) <= u'9'; };
    // Only the shape is checked here. "2024-02-30" passes it and gives an invalid QDate, which
    // NodeValue turns into an error.
    if (text.size() == 10 && text.at(4) == u'-' && text.at(7) == u'-' && isDigit(0) && isDigit(1) && isDigit(2) &&
        isDigit(3) && isDigit(5) && isDigit(6) && isDigit(8) && isDigit(9))
        return QDate(digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3), digit(5) * 10 + digit(6),
                     digit(8) * 10 + digit(9));
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

// Whether the text is a number of plain digits with an optional sign and at
// most one separator, as the pattern of FileNumber has it.
bool PlainNumber(QStringView text)
{
    qsizetype i = 0;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    qsizetype before = 0;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i)
        ++before;
    qsizetype after = 0;
    bool separator = false;
    if (i < text.size() && (text.at(i) == u'.' || text.at(i) == u',')) {
        separator = true;
        for (++i; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i)
            ++after;
    }
    // Digits are needed on at least one side of the separator: "12." and ",5" pass, "." and "+" do
    // not. A second separator stops the scan before the end of the text and so fails.
    return i == text.size() && (before > 0 || (separator && after > 0));
}

} // namespace

xmlNode* ChildNamed(const xmlNode* node, const QString& name)
{
    return ChildNamedView(node, name);
}

xmlNode* NodeAt(const xmlNode* node, const QString& path)
{
    const xmlNode* current = node;
    if (path.isEmpty())
        return const_cast<xmlNode*>(current);
    // The words between the slashes, walked without splitting the path.
    for (qsizetype from = 0;;) {
        const qsizetype slash = path.indexOf(QLatin1Char('/'), from);
        // For "a/b" the first turn takes "a" and moves to position 2, the second takes "b". Each
        // step follows the first child of the name only: when the first "a" has no "b", a later
        // "a" is not tried. An empty word, as in "a//b", matches nothing.
        current = ChildNamedView(current, QStringView(path).mid(from, slash < 0 ? path.size() - from : slash - from));
        if (!current)
            return nullptr;
        if (slash < 0)
            return const_cast<xmlNode*>(current);
        from = slash + 1;
    }
}

std::vector<xmlNode*> ChildrenNamed(const xmlNode* node, const QString& name)
{
    std::vector<xmlNode*> nodes;
    // Children of other names in between are skipped, unlike in SiblingRun, which stops at the
    // first of them: for a, a, b, a this gives three nodes and SiblingRun two.
    for (xmlNode* child = node ? FirstChildElement(node) : nullptr; child; child = NextElement(child))
        if (NodeNameEquals(child, name))
            nodes.push_back(child);
    return nodes;
}

std::vector<xmlNode*> SiblingRun(xmlNode* first)
{
    std::vector<xmlNode*> nodes;
    if (!first)
        return nodes;
    const QString name = NodeName(first);
    for (xmlNode* node = first; node && NodeName(node) == name; node = NextElement(node))
        nodes.push_back(node);
    return nodes;
}

TBcd FileNumber(const QString& text, const QString& element)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    // Blanks group the digits ("1 234,5"), as files written by hand have them.
    QString trimmed = text.trimmed();
    // trimmed() takes blanks off the ends only; the inner ones, plain and no-break, go here. "1
    // 234,5" becomes "1234,5" and is parsed as 1234.5.
    trimmed.remove(QLatin1Char(' ')).remove(QChar(0x00A0));
    if (!PlainNumber(trimmed) && !number.match(trimmed).hasMatch())
        throw EConvertError(QStringLiteral("'%1' - неверное число в поле %2").arg(trimmed, element));
    return TBcd::parse(QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')));
}

QString LengthMessage(const QString& element, int limit)
{
    return QStringLiteral("Количество символов в поле %1 превышает максимально допустимое значение %2").arg(element).arg(limit);
}

QVariant NodeValue(const xmlNode* node, const QString& path, TReadKind kind, int limit)
{
    const xmlNode* element = NodeAt(node, path);
    if (!element)
        return QVariant();
    const QString text = NodeText(element).trimmed();
    if (text.isEmpty())
        return QVariant();
    switch (kind) {
    case rkText:
        // The text is cut silently here, while rkMax raises for the same excess; a limit of 0
        // means no limit for both.
        return limit > 0 ? text.left(limit) : text;
    case rkMax:
        if (limit > 0 && text.size() > limit)
            throw Exception(LengthMessage(NodeName(element), limit));
        return text;
    case rkDate: {
        // Ten characters hold the date, so "2024-05-06T10:00" is read as 2024-05-06 at the start
        // of the day.
        const QDate date = FileDate(text.left(10));
        if (!date.isValid())
            throw EConvertError(QStringLiteral("'%1' - неверная дата в поле %2").arg(text, NodeName(element)));
        return date.startOfDay();
    }
    case rkNumber:
        return FileNumber(text, NodeName(element)).toString();
    case rkDecimal:
        // Only the separator changes; unlike rkNumber, this kind does not check that the text is a
        // number.
        return DotToDecimalSeparator(text);
    case rkYesNo:
        if (text == QLatin1String("Yes"))
            return QStringLiteral("Y");
        if (text == QLatin1String("No"))
            return QStringLiteral("N");
        // The comparison is case-sensitive, so "yes" gives no value here, whereas rkFlag would
        // keep it as text.
        return QVariant();
    case rkFlag:
        if (text == QLatin1String("Yes"))
            return QStringLiteral("Y");
        if (text == QLatin1String("No"))
            return QStringLiteral("N");
        return limit > 0 ? text.left(limit) : text;
    }
    // Kinds also arrive as an int cast to TReadKind; one outside the enum ends here as no value.
    return QVariant();
}
