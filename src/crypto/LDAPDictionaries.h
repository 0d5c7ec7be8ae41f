#pragma once

#include "crypto/PkiType.h"

#include <QString>

#include <memory>
#include <vector>

class TRegistry;

// One LDAP certificate directory the provider's settings list among its stores.
class TLDAPDictionary
{
public:
    // The directory's address, beginning with "ldap://".
    const QString& Name() const { return FName; }
    const QString& DisplayName() const { return FDisplayName; }
    bool TreeView() const { return FTreeView; }
    TPkiType PkiType() const { return FPkiType; }
    void SetPkiType(TPkiType value) { FPkiType = value; }
    // The last ping's answer; EAssertionFailed "Сервер LDAP <name> еще не
    // пинговался" before the first ping.
    bool Alive() const;
    // Whether the directory accepts an anonymous bind now; remembered. Never raises.
    bool Ping();
    // "display_name" and "name" when present, "treeview" when stored as an integer.
    void ReadValues(const TRegistry& reg);

private:
    QString FName;
    QString FDisplayName;
    bool FTreeView = false;
    bool FPinged = false;
    bool FLastPingResult = false;
    TPkiType FPkiType = pkiLegacy;
};

// The LDAP directories of the allowed provider kinds, in kind order.
class TLDAPDictionaries
{
public:
    explicit TLDAPDictionaries(const TpkiTypes& allowed = TpkiTypes{pkiLegacy, pkiRovuriro, pkiMicrosoft})
        : FAllowedPkiTypes(allowed) {}

    int Count() const { return int(FItems.size()); }
    TLDAPDictionary* DictionaryAt(int index) const { return FItems.at(size_t(index)).get(); }
    const TpkiTypes& AllowedPkiTypes() const { return FAllowedPkiTypes; }
    void SetAllowedPkiTypes(const TpkiTypes& value) { FAllowedPkiTypes = value; }
    // Adds the stores of each allowed kind whose "name" begins with "ldap://"
    // (case counts): subkeys 0 to "count" inclusive. A kind that cannot be read
    // is traced and skipped.
    void ReadValues();
    // True for an empty list, else whether every directory is alive.
    bool AllDictionariesAlive() const;

private:
    void ReadKind(TPkiType kind);

    std::vector<std::unique_ptr<TLDAPDictionary>> FItems;
    TpkiTypes FAllowedPkiTypes;
};
