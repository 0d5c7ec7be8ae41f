#pragma once

#include "crypto/PkiType.h"

#include <QString>

#include <vector>

class TRegistry;

// One extended key usage the provider knows (its OIDs key, one subkey each).
class TRovuriroEKU
{
public:
    const QString& OID() const { return FOID; }
    const QString& ShortName() const { return FShortName; }
    const QString& Name() const { return FName; }
    TPkiType pkiType() const { return FpkiType; }
    void SetPkiType(TPkiType value) { FpkiType = value; }
    // "LN", "SN" and "OID" of the usage's key (open in reg).
    void ReadValues(const TRegistry& reg);

private:
    QString FOID;
    QString FShortName;
    QString FName;
    TPkiType FpkiType = pkiLegacy;
};

// The extended key usages of every provider kind.
class TRovuriroEKUs
{
public:
    int Count() const { return int(FItems.size()); }
    const TRovuriroEKU& Items(int index) const { return FItems.at(size_t(index)); }
    // Reads them anew from each kind's OIDs key; a missing key gives none of that kind.
    void LoadFromRegistry();

private:
    std::vector<TRovuriroEKU> FItems;
};
