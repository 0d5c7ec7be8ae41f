/*
 * Moves texts of XML elements and attributes into columns of existing database rows, along two
 * routes. TDBUpdater gathers items with their raw text and converts them when Statement builds the
 * single update, so one malformed date stops the whole row. The Store routines look up one element
 * or take a text, convert it if needed and run an update of their own at once through
 * UpdateColumn. Both routes bind values as parameters, while table, column and condition are
 * spliced in as text.
 */
#include "unloaders/XMLNodeFieldUpdater.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/text/FormatText.h"
#include "core/text/MiscUtil.h"
#include "core/text/StrUtils.h"
#include "xml/EntityTables.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"
#include "core/text/XsdDateTime.h"

#include <QDate>
#include <QDateTime>

namespace {

const QString TooLongMessage = QStringLiteral("Количество символов в поле %s превышает максимально допустимое значение %d");

QDate DateOf(const QString& text)
{
    // Qt reads "MM" as months and "mm" as minutes, so the case of this mask matters. A date that
    // fits the pattern but does not exist, such as "2024-02-30", is invalid and raises too.
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return date;
}

// A date-time bound as its wall-clock text (no time zone applied on the way).
QVariant DateTimeValue(const QDateTime& value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void UpdateColumn(const QString& tableName, const QString& fieldName, const QVariant& value, const QString& where)
{
    // One multi-argument arg call substitutes in a single pass, so a "%1" inside the condition
    // would stay as it is. The value is the only parameter, hence the fixed :P0.
    ExecParamSQL(QStringLiteral("update %1 set %2 = :P0 %3").arg(tableName, fieldName, where), {value});
}

// The element's text, converted, into the column when the element exists; an
// empty element writes NULL.
template <class Convert>
void StoreNodeValue(TXMLDocHelper& xmlDoc, xmlNodePtr parentNode, const QString& nodeName, const QString& where,
                    const QString& fieldName, const QString& tableName, const Convert& convert)
{
    const xmlNodePtr node = xmlDoc.NodeByName(parentNode, nodeName);
    if (!node)
        return;
    const QString text = NodeText(node);
    // The conversion runs before the statement is sent, so a text that convert refuses raises with
    // nothing written. convert never sees an empty text.
    UpdateColumn(tableName, fieldName, text.isEmpty() ? QVariant() : convert(text), where);
}

} // namespace

TNodeFieldItem::TNodeFieldItem(QString value, QString fieldName, int maxLength, TNodeValueKind kind)
    : FValue(std::move(value))
    , FFieldName(std::move(fieldName))
    , FKind(kind)
    , FMaxLength(maxLength)
{
}

QVariant TNodeFieldItem::BoundValue() const
{
    switch (FKind) {
    case nvkString:
        return FMaxLength > 0 ? FValue.left(FMaxLength) : FValue;
    case nvkNumber:
        return NormalizeNumberText(FValue, QLatin1Char('.'));
    case nvkDate:
        return DateOf(FValue);
    case nvkNumberText:
        return DotToDecimalSeparator(FValue);
    case nvkYesNo: {
        QString yn;
        YesNoToYN(FValue, yn);
        return yn;
    }
    case nvkDateTime:
        // Only the "T" form is shifted to UTC: "2024-03-01T02:00:00+03:00" is stored as
        // "2024-02-29 23:00:00".
        return DateTimeValue(FValue.contains(QLatin1Char('T'))
                                 ? XsdTextToDateTime(FValue).toUTC()
                                 : StdTextToDateTime(QStringLiteral("yyyy-mm-dd"), FValue));
    case nvkNull:
        break;
    }
    return QVariant();
}

// paramIndex must equal the size of values before the call, because the appended value lands at
// that position. Statement passes values.size() each time: a text, a null and a number item give
// "a = :P0, b = null, c = :P1" with two values.
QString TNodeFieldItem::GetAssignment(int paramIndex, QVariantList& values) const
{
    if (FKind == nvkNull)
        return QStringLiteral("%1 = null").arg(FFieldName);
    values << BoundValue();
    return QStringLiteral("%1 = :P%2").arg(FFieldName).arg(paramIndex);
}

TDBUpdater::TDBUpdater(TXMLDocHelper& xmlDoc, QString where, QString tableName, xmlNodePtr baseNode)
    : FXMLDoc(xmlDoc)
    , FWhere(std::move(where))
    , FTableName(std::move(tableName))
    , FBaseNode(baseNode)
{
    if (!baseNode)
        throw EAssertionFailed(QStringLiteral("TDBUpdater: не задан базовый элемент"));
    // The index is a snapshot: a child added to the element later is not in it. The node pointers
    // are borrowed, so the document must outlive the updater.
    for (xmlNodePtr child = baseNode->children; child; child = child->next)
        FChildNodes.emplace_back(NodeName(child), TNodeHolder{child});
}

void TDBUpdater::AddValue(const QString& value, const QString& fieldName, int maxLength, TNodeValueKind kind)
{
    FItems.emplace_back(value, fieldName, maxLength, kind);
}

void TDBUpdater::AddNodeValue(xmlNodePtr node, const QString& fieldName, int maxLength, TNodeValueKind kind)
{
    const QString text = NodeText(node);
    // Skipping an empty text leaves the column out of the update altogether; AddNull is the way to
    // clear it.
    if (!text.isEmpty())
        AddValue(text, fieldName, maxLength, kind);
}

void TDBUpdater::AddNodeField(const QString& childName, const QString& fieldName, int maxLength, TNodeValueKind kind)
{
    AddNodeValue(FindChild(childName), fieldName, maxLength, kind);
}

void TDBUpdater::AddAttrField(const QString& attrName, const QString& fieldName, int maxLength, TNodeValueKind kind)
{
    const QString text = FXMLDoc.AttrText(FBaseNode, attrName);
    if (!text.isEmpty())
        AddValue(text, fieldName, maxLength, kind);
}

void TDBUpdater::AddNull(const QString& fieldName)
{
    AddValue(QString(), fieldName, 0, nvkNull);
}

xmlNodePtr TDBUpdater::FindChild(const QString& name) const
{
    for (const auto& [childName, holder] : FChildNodes)
        if (childName.compare(name, Qt::CaseInsensitive) == 0)
            return holder.FNode;
    // Element names contain no "/", so a path always falls through the scan to this lookup. A
    // plain name that no child has ends in nullptr, without a search deeper down.
    if (name.contains(QLatin1Char('/')))
        return FXMLDoc.NodeByName(FBaseNode, name);
    return nullptr;
}

QString TDBUpdater::Statement(QVariantList& values) const
{
    // Starting from an empty list keeps the placeholders numbered from :P0, even when the caller
    // passes a list already used.
    values.clear();
    if (FItems.empty())
        return QString();
    QStringList assignments;
    for (const TNodeFieldItem& item : FItems)
        assignments << item.GetAssignment(int(values.size()), values);
    return QStringLiteral("update %1 set %2 %3").arg(FTableName, assignments.join(QStringLiteral(", ")), FWhere);
}

void TDBUpdater::Execute()
{
    // The items are kept after the run, so a second Execute writes the same assignments again.
    QVariantList values;
    const QString statement = Statement(values);
    if (!statement.isEmpty())
        ExecParamSQL(statement, values);
}

void StoreNodeTextToField(TXMLDocHelper& xmlDoc, xmlNodePtr parentNode, const QString& nodeName, QString& text,
                          int maxLength, const QString& where, const QString& fieldName, const QString& tableName)
{
    text.clear();
    const xmlNodePtr node = xmlDoc.NodeByName(parentNode, nodeName);
    if (!node)
        return;
    const QString value = NodeText(node);
    // The caller's maximum is checked first and names the element; StoreTextToField then checks
    // the column's own width and names the column.
    RefuseTooLongText(nodeName, value, maxLength);
    StoreTextToField(value, tableName, fieldName, text, maxLength, where);
}

void StoreTextToField(const QString& text, const QString& tableName, const QString& fieldName, QString& outText,
                      int, const QString& where)
{
    outText = text;
    // An empty text leaves the column unchanged, unlike the number and date routines, which write
    // NULL.
    if (text.isEmpty())
        return;
    RefuseTooLongForColumn(tableName, fieldName, text);
    UpdateColumn(tableName, fieldName, text, where);
}

int ColumnWidth(const QString& tableName, const QString& fieldName)
{
    for (const TEntityTableField& field : EntityTableDescFactory().GetTableDesc(tableName).Fields())
        if (field.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return field.FieldLength;
    // Zero stands both for an unknown column and for one without a length; RefuseTooLongText takes
    // it as no limit.
    return 0;
}

void RefuseTooLongText(const QString& name, const QString& text, int width)
{
    // toUcs4 counts code points, where QString::size counts UTF-16 units: two letters and one
    // emoji are 3 here, not 4, and pass a width of 3.
    if (width > 0 && text.toUcs4().size() > width)
        throw Exception(FormatText(TooLongMessage, {name, width}));
}

void RefuseTooLongForColumn(const QString& tableName, const QString& fieldName, const QString& text)
{
    RefuseTooLongText(fieldName, text, ColumnWidth(tableName, fieldName));
}

void StoreNodeNumberToField(TXMLDocHelper& xmlDoc, xmlNodePtr parentNode, const QString& nodeName,
                            const QString& where, const QString& fieldName, const QString& tableName)
{
    StoreNodeValue(xmlDoc, parentNode, nodeName, where, fieldName, tableName,
                   [](const QString& text) { return QVariant(NormalizeNumberText(text, QLatin1Char('.'))); });
}

void StoreNodeNumberTextToField(TXMLDocHelper& xmlDoc, xmlNodePtr parentNode, const QString& nodeName,
                                const QString& where, const QString& fieldName, const QString& tableName)
{
    // This bypasses StoreNodeValue, so an empty element's text goes through the conversion instead
    // of being replaced by NULL.
    if (const xmlNodePtr node = xmlDoc.NodeByName(parentNode, nodeName))
        UpdateColumn(tableName, fieldName, DotToDecimalSeparator(NodeText(node)), where);
}

void StoreNodeDateToField(TXMLDocHelper& xmlDoc, xmlNodePtr parentNode, const QString& nodeName,
                          const QString& where, const QString& fieldName, const QString& tableName)
{
    StoreNodeValue(xmlDoc, parentNode, nodeName, where, fieldName, tableName,
                   [](const QString& text) { return QVariant(DateOf(text)); });
}

void StoreNodeDateTimeToField(TXMLDocHelper& xmlDoc, xmlNodePtr parentNode, const QString& nodeName,
                              const QString& where, const QString& fieldName, const QString& tableName)
{
    StoreNodeValue(xmlDoc, parentNode, nodeName, where, fieldName, tableName, [](const QString& text) {
        // Unlike an nvkDateTime item, the text goes to this reader whatever its form, with no
        // shift to UTC.
        return DateTimeValue(StdTextToDateTime(QStringLiteral("yyyy-mm-dd"), text));
    });
}

void StoreNodeYesNoToField(TXMLDocHelper& xmlDoc, xmlNodePtr parentNode, const QString& nodeName,
                           const QString& where, const QString& fieldName, const QString& tableName)
{
    const xmlNodePtr node = xmlDoc.NodeByName(parentNode, nodeName);
    if (!node)
        return;
    QString yn;
    YesNoToYN(NodeText(node), yn);
    // Any text other than "Yes" or "No" leaves the column as it was, while an nvkYesNo item binds
    // the empty result.
    if (!yn.isEmpty())
        UpdateColumn(tableName, fieldName, yn, where);
}

void YesNoToYN(const QString& text, QString& result)
{
    result = text == QLatin1String("Yes") ? QStringLiteral("Y") : text == QLatin1String("No") ? QStringLiteral("N")
                                                                                                : QString();
}

void YNToYesNo(const QString& text, QString& result)
{
    result = text == QLatin1String("Y") ? QStringLiteral("Yes") : text == QLatin1String("N") ? QStringLiteral("No")
                                                                                               : QString();
}
