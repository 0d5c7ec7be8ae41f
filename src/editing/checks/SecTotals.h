#pragma once

#include "core/text/Bcd.h"

#include <QString>

#include <vector>

// Exact sums of securities quantities. Both operands are first brought to
// precision 32 and scale 14 (18 integer digits, 14 decimals, rounded half
// away from zero), so that totals come out the same whatever the scale of
// the columns they were read from; a value beyond 18 integer digits raises
// EBcdOverflowException.
TBcd AddBcd(const TBcd& A, const TBcd& B);
TBcd SubtractBcd(const TBcd& A, const TBcd& B);
// Negative, 0 or positive.
int CompareBcd(const TBcd& A, const TBcd& B);

// The totals of one security: of the rows kept and of the rows deleted.
class TSecItem
{
public:
    explicit TSecItem(const QString& securityCode) : FSecurityCode(securityCode) {}

    const QString& SecurityCode() const { return FSecurityCode; }
    const TBcd& Quantity() const { return FQuantity; }
    const TBcd& QuantityDel() const { return FQuantityDel; }

    // Adds the value unless it is 0.
    void AddQuantity(const TBcd& Value);
    void AddQuantityDel(const TBcd& Value);

private:
    QString FSecurityCode;
    TBcd FQuantity;
    TBcd FQuantityDel;
};

// One item per security code, codes compared without regard to case.
class TSecCollection
{
public:
    // Adds to the code's item; a code without one gets a new item with the
    // value (0 included).
    void AddQuantity(const QString& SecurityCode, const TBcd& Value);
    void AddQuantityDel(const QString& SecurityCode, const TBcd& Value);
    // The code's item, or null.
    const TSecItem* GetItemBySC(const QString& SecurityCode) const;
    // The code's totals; 0 for a code without an item.
    TBcd GetQuantity(const QString& SecurityCode) const;
    TBcd GetQuantityDel(const QString& SecurityCode) const;
    int Count() const { return int(FItems.size()); }

private:
    TSecItem& ItemOf(const QString& SecurityCode);
    std::vector<TSecItem> FItems;
};
