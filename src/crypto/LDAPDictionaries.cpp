/*
 * Collects the LDAP directories listed in the provider settings and remembers whether each one
 * answered. ReadValues goes through the allowed provider kinds and ReadKind adds the matching
 * stores of one kind. Reading contacts no server: Ping has to be called on a directory before
 * Alive can answer for it.
 */
#include "crypto/LDAPDictionaries.h"

#include "core/settings/Registry.h"
#include "crypto/LdapClient.h"
#include "crypto/PkiRegistryKeys.h"
#include "crypto/VcertTrace.h"

bool TLDAPDictionary::Alive() const
{
    // Keeps "never asked" apart from "did not answer"; FLastPingResult is false in both cases.
    if (!FPinged)
        throw EAssertionFailed(QStringLiteral("Сервер LDAP ") + FName + QStringLiteral(" еще не пинговался"));
    return FLastPingResult;
}

bool TLDAPDictionary::Ping()
{
    FLastPingResult = PingLdap(FName);
    FPinged = true;
    return FLastPingResult;
}

void TLDAPDictionary::ReadValues(const TRegistry& reg)
{
    // A value that is absent leaves the field as it was.
    if (reg.ValueExists(QStringLiteral("display_name")))
        FDisplayName = reg.ReadString(QStringLiteral("display_name"));
    if (reg.ValueExists(QStringLiteral("name")))
        FName = reg.ReadString(QStringLiteral("name"));
    if (reg.GetDataType(QStringLiteral("treeview")) == TRegDataType::rdInteger)
        FTreeView = reg.ReadInteger(QStringLiteral("treeview")) != 0;
}

void TLDAPDictionaries::ReadValues()
{
    for (TPkiType kind : AllPkiTypes) {
        if (!FAllowedPkiTypes.contains(kind))
            continue;
        // Each kind has its own try, so a failure in one doesn't stop the next. Directories added
        // before the failure stay in the list.
        try {
            ReadKind(kind);
        } catch (const std::exception& e) {
            VcertTrace(VcertTraceLevel, QStringLiteral("TLDAPDictionaries.ReadValues: PkiType = %d; Ошибка - %s"),
                       {int(kind), QString::fromUtf8(e.what())});
        }
    }
}

void TLDAPDictionaries::ReadKind(TPkiType kind)
{
    const QString key = PkiStoreKey(kind);
    TRegistry reg;
    // A kind without a settings key simply adds nothing.
    if (!reg.OpenKeyReadOnly(key))
        return;
    const int count = reg.ReadInteger(QStringLiteral("count"));
    // The bound is inclusive: a count of 2 tries subkeys 0, 1 and 2. Numbers without a subkey are
    // passed over.
    for (int i = 0; i <= count; ++i) {
        TRegistry store;
        if (!store.OpenKeyReadOnly(key + QLatin1Char('\\') + QString::number(i)))
            continue;
        if (!store.ReadString(QStringLiteral("name")).startsWith(QLatin1String("ldap://")))
            continue;
        auto directory = std::make_unique<TLDAPDictionary>();
        directory->SetPkiType(kind);
        directory->ReadValues(store);
        FItems.push_back(std::move(directory));
    }
}

bool TLDAPDictionaries::AllDictionariesAlive() const
{
    // Stops at the first dead directory. One that was never pinged raises through Alive, unless a
    // dead one comes before it.
    for (const auto& directory : FItems)
        if (!directory->Alive())
            return false;
    return true;
}
