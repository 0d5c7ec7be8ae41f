/*
 * Translates bank requisite kinds to stored codes and back; the table's fallback goes unused here,
 * since an unknown code raises instead of reading as bptRuble.
 */
#include "documents/codes/BankPropUtil.h"

#include "core/Exceptions.h"

const TCodeTable<TBankPropType, BankPropTypeCount> BankPropTypeCodes =
    MakeCodeTable(bptRuble, "R", "C", "CL", "D");

QString BankPropTypeToCode(TBankPropType value)
{
    return BankPropTypeCodes.Code(value);
}

TBankPropType BankPropTypeFromCode(const QString& code)
{
    if (const std::optional<TBankPropType> value = BankPropTypeCodes.Find(code))
        return *value;
    throw Exception(QStringLiteral("Значение '%1' не соответствует ни одному элементу TBankPropType").arg(code));
}
