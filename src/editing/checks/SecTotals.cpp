/*
 * Keeps two running decimal totals for each security code and does the arithmetic at a fixed
 * precision. Adding goes through ItemOf, which creates a missing item, while reading goes through
 * GetItemBySC, which does not, so an unknown code gives a default TBcd. Each operand passes
 * Normalized first, so a value too large raises an exception instead of being cut.
 */
#include "editing/checks/SecTotals.h"

namespace {

constexpr int kPrecision = 32;
constexpr int kScale = 14;

TBcd Normalized(const TBcd& value)
{
    const TBcd rounded = value.round(kScale);
    // 32 digits less 14 decimals leave 18 before the point, so the limit is 1 followed by 18
    // zeros. It is compared after rounding, so a value that rounds up to it is refused too.
    static const TBcd limit = TBcd::parse(QStringLiteral("1") + QString(kPrecision - kScale, QLatin1Char('0')));
    if (rounded >= limit || rounded <= -limit)
        throw EBcdOverflowException(
            QStringLiteral("Число %1 не помещается в %2 знаков до запятой").arg(value.toString()).arg(kPrecision - kScale));
    return rounded;
}

// The code's item (the last one should several match), or null.
template <class Items>
auto FindItem(Items& items, const QString& code) -> decltype(&items.back())
{
    for (auto item = items.rbegin(); item != items.rend(); ++item)
        if (item->SecurityCode().compare(code, Qt::CaseInsensitive) == 0)
            return &*item;
    return nullptr;
}

} // namespace

TBcd AddBcd(const TBcd& A, const TBcd& B)
{
    return Normalized(A) + Normalized(B);
}

TBcd SubtractBcd(const TBcd& A, const TBcd& B)
{
    return Normalized(A) - Normalized(B);
}

int CompareBcd(const TBcd& A, const TBcd& B)
{
    // Digits past the 14th decimal count only through rounding, so two values that differ only
    // there can compare equal.
    return Normalized(A).compare(Normalized(B));
}

void TSecItem::AddQuantity(const TBcd& Value)
{
    // A zero leaves the total untouched, but the item exists by then: TSecCollection::AddQuantity
    // gets it from ItemOf first.
    if (!Value.isZero())
        FQuantity = AddBcd(FQuantity, Value);
}

void TSecItem::AddQuantityDel(const TBcd& Value)
{
    FQuantityDel = AddBcd(FQuantityDel, Value);
}

const TSecItem* TSecCollection::GetItemBySC(const QString& SecurityCode) const
{
    return FindItem(FItems, SecurityCode);
}

TSecItem& TSecCollection::ItemOf(const QString& SecurityCode)
{
    if (TSecItem* item = FindItem(FItems, SecurityCode))
        return *item;
    return FItems.emplace_back(SecurityCode);
}

void TSecCollection::AddQuantity(const QString& SecurityCode, const TBcd& Value)
{
    ItemOf(SecurityCode).AddQuantity(Value);
}

void TSecCollection::AddQuantityDel(const QString& SecurityCode, const TBcd& Value)
{
    ItemOf(SecurityCode).AddQuantityDel(Value);
}

TBcd TSecCollection::GetQuantity(const QString& SecurityCode) const
{
    const TSecItem* item = GetItemBySC(SecurityCode);
    return item ? item->Quantity() : TBcd();
}

TBcd TSecCollection::GetQuantityDel(const QString& SecurityCode) const
{
    const TSecItem* item = GetItemBySC(SecurityCode);
    return item ? item->QuantityDel() : TBcd();
}
