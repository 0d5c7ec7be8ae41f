/*
 * Holds the text rules behind the grid's value editors without touching any widget: it builds
 * validation patterns from schema nodes, normalises and range-checks decimals, filters typed times
 * and dates, and copies the ID registry for lookups. The functions keep no state and take
 * separators as arguments, so a mask and a check agree only when the caller passes both the same
 * one. The lookup list is the stateful part: its constructor creates the columns and sets the
 * filter, then fills them through the same refresh that later calls repeat.
 */
#include "xml/schemaeditor/ValueEditorRules.h"

#include "core/Exceptions.h"
#include "core/text/MiscUtil.h"
#include "xml/schema/DataMapping.h"
#include "xml/schema/MemDataSet.h"

namespace {

// A limit as the workstation writes numbers.
QString LimitText(double value, QChar separator)
{
    QString text = FloatToStrDot(value);
    text.replace(QLatin1Char('.'), separator);
    return text;
}

// A limit message with the normalised value and the limit filled in.
QString LimitMessage(const char* format, const QString& value, const QString& limit)
{
    // Both values go in through one arg call, so a percent sign inside the first is not taken for
    // a place marker.
    return QString::fromUtf8(format).arg(value, limit);
}

} // namespace

QString DecimalMask(const TDataNode& node, QChar separator)
{
    QString sign = QStringLiteral("-?");
    // A limit settles the sign only when it rules out one side: a minimum of 0 drops the minus, a
    // maximum of -1 demands it, and a maximum of 0 leaves it optional.
    if (node.MinLimit.Defined && node.MinLimit.Value >= 0)
        sign.clear();
    else if (node.MaxLimit.Defined && node.MaxLimit.Value < 0)
        sign = QStringLiteral("-");
    const int frdig = node.Frdig();
    const QString quantifier = frdig > 0 ? QStringLiteral("{0,%1}").arg(frdig) : QStringLiteral("*");
    // The backslash escapes the separator, because a bare dot would match any character. With a
    // comma and Frdig 2 the mask takes 12,5 but neither 012 nor 1,234.
    return sign + QStringLiteral("(0|[1-9][0-9]*)(\\") + separator + QStringLiteral("[0-9]") + quantifier
           + QStringLiteral(")?");
}

QString IntegerMask(TDataType type)
{
    // No pattern takes leading zeros or -0; zero is a separate alternative in the types that
    // include it.
    switch (type) {
    case dtInteger:
        return QStringLiteral("(0|-?[1-9][0-9]*)");
    case dtPositiveInteger:
        return QStringLiteral("[1-9][0-9]*");
    case dtNegativeInteger:
        return QStringLiteral("-[1-9][0-9]*");
    case dtNonNegativeInteger:
        return QStringLiteral("(0|[1-9][0-9]*)");
    case dtNonPositiveInteger:
        return QStringLiteral("(0|-[1-9][0-9]*)");
    default:
        return QString();
    }
}

QString IDMask()
{
    return QStringLiteral("[A-Za-z_][A-Za-z0-9\\.\\-_]*");
}

TDecimalCheck CheckDecimal(const TDataNode& node, const QString& text, QChar separator)
{
    TDecimalCheck result{text, QString()};
    if (text.isEmpty())
        return result;
    // A reference, so padding and trimming change the returned text and the messages quote the
    // normalised value.
    QString& value = result.Text;
    const int frdig = node.Frdig();
    const int at = value.indexOf(separator);
    // With Frdig 2 and a comma, 7 becomes 7,00 and 1,5 becomes 1,50; a longer fraction is not cut
    // here.
    if (frdig > 0) {
        if (at < 0)
            value += separator + QString(frdig, QLatin1Char('0'));
        else if (value.size() - at - 1 < frdig)
            value += QString(frdig - (value.size() - at - 1), QLatin1Char('0'));
    } else if (at >= 0) {
        // Runs only when a separator is present, otherwise 100 would lose its zeros. 2,500 becomes
        // 2,5, while 3,00 loses its zeros and then the bare separator.
        while (value.endsWith(QLatin1Char('0')))
            value.chop(1);
        if (value.endsWith(separator))
            value.chop(1);
    }

    if (!node.MinLimit.Defined && !node.MaxLimit.Defined)
        return result;
    QString dotted = value;
    dotted.replace(separator, QLatin1Char('.'));
    bool ok = false;
    const double number = dotted.toDouble(&ok);
    if (!ok)
        return result; // the mask keeps other texts out
    const TNumericLimit& low = node.MinLimit;
    const TNumericLimit& high = node.MaxLimit;
    if (high.Defined) {
        // With a maximum of 10, the value 10 passes an inclusive limit and fails an exclusive one.
        if (high.Inclusive && number > high.Value)
            result.Error = LimitMessage("Значение %1 должно быть <= максимума %2", value, LimitText(high.Value, separator));
        else if (!high.Inclusive && number >= high.Value)
            result.Error = LimitMessage("Значение %1 должно быть < максимума %2", value, LimitText(high.Value, separator));
    }
    if (result.Error.isEmpty() && low.Defined) {
        if (low.Inclusive && number < low.Value)
            result.Error = LimitMessage("Значение %1 должно быть >= минимума %2", value, LimitText(low.Value, separator));
        else if (!low.Inclusive && number <= low.Value)
            result.Error = LimitMessage("Значение %1 должно быть > минимума %2", value, LimitText(low.Value, separator));
    }
    return result;
}

QString FilterTimeText(const QString& text, QChar timeSeparator)
{
    QString kept;
    // Characters are only dropped; order and ranges are not checked. With a colon, 9h:30 becomes
    // 9:30 and 99:99 stays as it is.
    for (QChar c : text)
        if (c.isDigit() || c == timeSeparator)
            kept += c;
    return kept;
}

QString FilterDateText(const QString& text, bool withTime, QChar dateSeparator, QChar timeSeparator)
{
    QString kept;
    for (QChar c : text)
        if (c.isDigit() || c == dateSeparator || (withTime && (c == QLatin1Char(' ') || c == timeSeparator)))
            kept += c;
    return kept;
}

QString CheckBoxValue(bool checked)
{
    return checked ? QStringLiteral("true") : QStringLiteral("false");
}

QList<TListItem> EnumItems(const TDataNode& node)
{
    QList<TListItem> items;
    for (int i = 0; i < node.EnumCount(); ++i) {
        const TAnnotatedNode* entry = node.EnumAt(i);
        // The node name is both the stored value and the start of the shown text: M with the
        // caption Male gives M [Male].
        items.append({entry->NodeName, entry->NodeName + QStringLiteral(" [") + entry->Caption() + QLatin1Char(']')});
    }
    return items;
}

// --- THrefLookupList ---

THrefLookupList::THrefLookupList(const TDocMapping& doc, const QString& filterText)
    : FDoc(doc), FFilterText(filterText), FCopy(std::make_unique<TMemDataSet>())
{
    for (const TMemField* field : {doc.IDField, doc.CaptionField, doc.NodeNameField, doc.TypeNameField, doc.TIDField}) {
        TMemField* copy = FCopy->AddField(field->Name, field->Kind, field->Size);
        copy->DisplayLabel = field->DisplayLabel;
    }
    if (!FFilterText.isEmpty()) {
        FCopy->SetFilter(FFilterText);
        FCopy->SetFiltered(true);
    }
    Refresh();
}

// Defined here, where TMemDataSet is a complete type, as the unique_ptr needs for deleting it.
THrefLookupList::~THrefLookupList() = default;

void THrefLookupList::Refresh()
{
    // The filter and the read-only flags left by the previous refresh are lifted first, so that
    // the whole copy can be emptied and written again.
    FCopy->SetFiltered(false);
    for (int i = 0; i < FCopy->FieldCount(); ++i)
        FCopy->FieldAt(i)->ReadOnly = false;
    while (!FCopy->IsEmpty()) {
        FCopy->First();
        FCopy->Delete();
    }
    TMemDataSet* registry = FDoc.IDDS();
    // The registry belongs to the document and the loop moves its current record, so the position
    // is kept and restored afterwards.
    const TMemDataSet::TBookmark at = registry->Bookmark();
    for (registry->First(); !registry->Eof(); registry->Next()) {
        FCopy->Append();
        for (int i = 0; i < FCopy->FieldCount(); ++i) {
            TMemField* field = FCopy->FieldAt(i);
            field->SetValue(registry->FieldByName(field->Name)->Value());
        }
        FCopy->Post();
    }
    registry->GotoBookmark(at);
    for (int i = 0; i < FCopy->FieldCount(); ++i)
        FCopy->FieldAt(i)->ReadOnly = true;
    FCopy->SetFiltered(!FFilterText.isEmpty());
    FCopy->First();
}

QStringList THrefLookupList::IDs() const
{
    QStringList ids;
    const int idIndex = FCopy->FieldByName(QStringLiteral("ID"))->Index();
    for (int i = 0; i < FCopy->RecordCount(); ++i)
        ids << FCopy->ValueAt(i, idIndex).toString();
    return ids;
}

TDataMapping* HrefItemOf(const TDataMapping& element)
{
    // The checks run from left to right, each one making the next dereference valid.
    if (element.Count() == 0 || !element.ItemAt(0)->XsdNode() || element.ItemAt(0)->XsdNode()->NodeName != QLatin1String("href")
        || !element.ItemAt(0)->Field())
        throw EAssertionFailed(QStringLiteral("У ссылочного элемента нет атрибута href с полем"));
    return element.ItemAt(0);
}
