/*
 * Builds the settings-store paths of a provider kind by taking the kind's root from a table,
 * passing it through PkiKeyName and appending the subkey.
 */
#include "crypto/PkiRegistryKeys.h"

#include "crypto/RovuriroCryptoProvider.h"

namespace {

// The provider's key of each kind, in kind order.
const char* const kProviderKeys[] = {
    "\\Software\\MDPREI\\mpki\\",
    "\\Software\\Rovuriro\\xpki\\",
    "\\Software\\Rovuriro\\rpki\\",
};

} // namespace

QString PkiKeyName(TPkiType kind, const QString& key)
{
    if (kind != pkiRovuriro || !ZpkiDetected)
        return key;
    // The match ignores case and replaces every occurrence: "\Software\Rovuriro\xpki\" becomes
    // "\Software\Rovuriro\zpki\", which then carries over to the subkeys built from it.
    QString name = key;
    name.replace(QStringLiteral("xpki"), QStringLiteral("zpki"), Qt::CaseInsensitive);
    name.replace(QStringLiteral("xcs"), QStringLiteral("zcs"), Qt::CaseInsensitive);
    return name;
}

QString PkiProviderKey(TPkiType kind) { return PkiKeyName(kind, QString::fromLatin1(kProviderKeys[kind])); }

QString PkiProfilesKey(TPkiType kind) { return PkiProviderKey(kind) + QStringLiteral("Profiles\\"); }

QString PkiOIDsKey(TPkiType kind) { return PkiProviderKey(kind) + QStringLiteral("OIDs\\"); }

QString PkiStoreKey(TPkiType kind) { return PkiProviderKey(kind) + QStringLiteral("store"); }
