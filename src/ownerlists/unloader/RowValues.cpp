/*
 * Copies dataset rows into values independent of the cursor and gives them out as plain text,
 * escaped text, number or date element. Text, Xml, Number and Date treat a null and an absent
 * column alike, because the lookup yields a null value for both.
 */
#include "ownerlists/unloader/RowValues.h"

#include "ownerlists/unloader/XmlBlockText.h"

#include "core/data/DataSet.h"
#include "core/text/Bcd.h"

TRowValues TRowValues::Current(const TDataSet& dataSet)
{
    TRowValues row;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const TField& field = dataSet.Fields(i);
        row.Set(field.FieldName(), field.IsNull() ? QVariant() : field.Value());
    }
    return row;
}

std::vector<TRowValues> TRowValues::All(TDataSet& dataSet)
{
    std::vector<TRowValues> rows;
    // Starts from the first row wherever the cursor stood.
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
        rows.push_back(Current(dataSet));
    return rows;
}

QString TRowValues::Text(const QString& column) const
{
    const QVariant value = Value(column);
    return value.isNull() ? QString() : value.toString();
}

QString TRowValues::Xml(const QString& column) const
{
    return XmlText(Text(column));
}

QString TRowValues::Number(const QString& column) const
{
    const QVariant value = Value(column);
    if (value.isNull())
        return QString();
    // Floating-point values go through TBcd, not through QVariant's own text form; other types are
    // formatted from their text.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return TBcd::fromDouble(value.toDouble()).toString();
    return NumberText(value.toString());
}

QString TRowValues::Date(const QString& column, const QString& element, bool wrapInDate) const
{
    const QVariant value = Value(column);
    if (value.isNull())
        return QString();
    return XmlDateElement(element, wrapInDate, value.toDateTime());
}
