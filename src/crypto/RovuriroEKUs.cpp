/*
 * Rebuilds the usage list from the registry, one entry per readable subkey of each provider kind's
 * key.
 */
#include "crypto/RovuriroEKUs.h"

#include "core/settings/Registry.h"
#include "crypto/PkiRegistryKeys.h"

void TRovuriroEKU::ReadValues(const TRegistry& reg)
{
    FName = reg.ReadString(QStringLiteral("LN"));
    FShortName = reg.ReadString(QStringLiteral("SN"));
    FOID = reg.ReadString(QStringLiteral("OID"));
}

void TRovuriroEKUs::LoadFromRegistry()
{
    FItems.clear();
    for (TPkiType kind : AllPkiTypes) {
        const QString key = PkiOIDsKey(kind);
        TRegistry reg;
        if (!reg.OpenKeyReadOnly(key))
            continue;
        for (const QString& name : reg.GetKeyNames()) {
            TRegistry usage;
            // The name is appended without a separator, so the key must already end with one.
            if (!usage.OpenKeyReadOnly(key + name))
                continue;
            TRovuriroEKU eku;
            eku.ReadValues(usage);
            // ReadValues leaves the kind alone; without this it would stay pkiLegacy.
            eku.SetPkiType(kind);
            FItems.push_back(eku);
        }
    }
}
