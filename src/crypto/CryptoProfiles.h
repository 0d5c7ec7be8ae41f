#pragma once

#include "crypto/PkiType.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TRegistry;

// A crypto profile of the provider: the personal store (PSE) and the local
// store that together make one local crypto session, as the provider's
// settings keep it (one key per profile under the kind's Profiles key).
class TCryptoProfile
{
public:
    const QString& Name() const { return FName; }
    // Ends with "/" when not empty.
    const QString& BasePath() const { return FBasePath; }
    int Number() const { return FNumber; }
    TPkiType PkiType() const { return FpkiType; }
    void SetPkiType(TPkiType value) { FpkiType = value; }
    // "store_0", or "pse://signed/" + the base path + "local.pse" when it is empty.
    QString PSEPath() const;
    // "store_1", or "file://" + the base path + "local.gdbm" when it is empty.
    QString LocalStorePath() const;
    // Reads the profile from its key (open in reg); values missing read as empty.
    // Without a base path, the base path is the folder of "store_0" with every
    // "pse://signed/" removed.
    void ReadValues(const TRegistry& reg);

private:
    QString FBasePath;
    QString FLSPath;
    QString FPSEPath;
    QString FName;
    int FNumber = 0;
    TPkiType FpkiType = pkiLegacy;
};

// The crypto profiles of the allowed provider kinds, in kind order.
class TCryptoProfiles
{
public:
    // Reads the profiles of the allowed kinds from the settings store.
    explicit TCryptoProfiles(const TpkiTypes& AnAllowedPkiTypes);

    int Count() const { return int(FItems.size()); }
    TCryptoProfile* Items(int index) const { return FItems.at(size_t(index)).get(); }
    // The first profile named exactly so (case counts), or null.
    TCryptoProfile* FindProfile(const QString& ProfileName) const;
    // The profile of that name; EVCertError "Профиль «%s» не найден" when none.
    TCryptoProfile* ProfileByName(const QString& ProfileName) const;
    // The profile at the last used index ("CurSel"), or null when that index is not in the list.
    TCryptoProfile* LastUsedProfile() const;
    // The profiles' names in order; with ProfRefs, each profile in the same order.
    void PopulateProfileList(QStringList& ProfileList, QList<TCryptoProfile*>* ProfRefs = nullptr) const;
    // Their base paths in order; with ProfRefs, each profile in the same order.
    void PopulateProfileSettingsList(QStringList& ProfileSettingsList, QList<TCryptoProfile*>* ProfRefs = nullptr) const;

private:
    void ReadProfiles();

    std::vector<std::unique_ptr<TCryptoProfile>> FItems;
    int FLastUsedProfileIndex = -1;
    TpkiTypes FAllowedPkiTypes;
};
