/*
 * Builds filters, singly or as equality lists, for the where conditions of selects and updates.
 */
#include "core/orm/CoreDBFilter.h"

#include "core/Exceptions.h"

#include <QStringList>

TDBCommandFilter::TDBCommandFilter(const QString& fieldName, const QVariant& value, TFilterConditionType condition)
    : FFieldName(fieldName), FCondition(condition), FValue(value)
{
}

TDBCommandFilters TDBCommandFilter::MakeEqualityFilters(const QString& fieldName, const QVariant& value)
{
    // A list of one, so that a single key can be passed wherever a set of filters is expected.
    return {std::make_shared<TDBCommandFilter>(fieldName, value, fcEquals)};
}

TDBCommandFilters TDBCommandFilter::MakeEqualityFilters(const QStringList& fieldNames, const QVariantList& values)
{
    // Checked before pairing, since the loop below indexes both lists by the position in
    // fieldNames. Two empty lists pass and give no filters, which a select takes as no condition.
    if (fieldNames.size() != values.size())
        throw EAssertionFailed(QStringLiteral("MakeEqualityFilters: %1 field names and %2 values")
                                   .arg(fieldNames.size())
                                   .arg(values.size()));
    TDBCommandFilters filters;
    for (int i = 0; i < fieldNames.size(); ++i)
        filters.push_back(std::make_shared<TDBCommandFilter>(fieldNames[i], values[i], fcEquals));
    return filters;
}
