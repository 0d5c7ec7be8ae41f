/*
 * Loads the crypto profiles of the allowed provider kinds from the settings store into one list
 * and answers lookups on it. The constructor does all the reading, so later changes in the
 * settings are not seen. Each profile fills itself from its own open key, while the list sets its
 * kind and turns the kind's own selection into an index over the joined list. The profile pointers
 * handed out belong to the list and are valid only as long as it lives.
 */
#include "crypto/CryptoProfiles.h"

#include "core/files/FileUtils.h"
#include "core/settings/Registry.h"
#include "crypto/PkiRegistryKeys.h"
#include "crypto/VCertErrors.h"

namespace {

const QString kSignedPse = QStringLiteral("pse://signed/");

// The folder of a path with its trailing "/" (empty when it names no folder).
QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

} // namespace

QString TCryptoProfile::PSEPath() const
{
    return FPSEPath.isEmpty() ? kSignedPse + FBasePath + QStringLiteral("local.pse") : FPSEPath;
}

QString TCryptoProfile::LocalStorePath() const
{
    return FLSPath.isEmpty() ? QStringLiteral("file://") + FBasePath + QStringLiteral("local.gdbm") : FLSPath;
}

void TCryptoProfile::ReadValues(const TRegistry& reg)
{
    FName = reg.ReadString(QStringLiteral("ProfileName"));
    FBasePath = AddPathDelimiter(reg.ReadString(QStringLiteral("BasePath")));
    FPSEPath = reg.ReadString(QStringLiteral("store_0"));
    FLSPath = reg.ReadString(QStringLiteral("store_1"));
    if (FBasePath.isEmpty()) {
        QString pse = FPSEPath;
        pse.remove(kSignedPse, Qt::CaseInsensitive);
        FBasePath = folderOf(pse);
    }
    // The number is the last part of the key's path, so a key ending in "\3" gives 3; a part that
    // is not a number gives 0.
    FNumber = reg.CurrentPath().section(QLatin1Char('\\'), -1).toInt();
}

TCryptoProfiles::TCryptoProfiles(const TpkiTypes& AnAllowedPkiTypes) : FAllowedPkiTypes(AnAllowedPkiTypes)
{
    ReadProfiles();
}

void TCryptoProfiles::ReadProfiles()
{
    for (TPkiType kind : AllPkiTypes) {
        if (!FAllowedPkiTypes.contains(kind))
            continue;
        const QString key = PkiProfilesKey(kind);
        TRegistry reg;
        // A kind the provider has no profiles key for has no last used profile
        // either: it leaves the one of the kinds before it.
        if (!reg.OpenKeyReadOnly(key))
            continue;
        const int count = reg.ValueExists(QStringLiteral("count")) ? reg.ReadInteger(QStringLiteral("count")) : 0;
        // The type is tested before reading, so a missing "CurSel" or one that is not an integer
        // becomes -1, meaning no selection.
        const int curSel =
            reg.GetDataType(QStringLiteral("CurSel")) == TRegDataType::rdInteger ? reg.ReadInteger(QStringLiteral("CurSel")) : -1;
        // "CurSel" counts the kind's own profiles; the list holds every kind's.
        const int offset = Count();
        for (int i = 0; i < count; ++i) {
            TRegistry profileKey;
            // A profile whose key is missing is not there to be used.
            if (!profileKey.OpenKeyReadOnly(key + QString::number(i)))
                continue;
            auto profile = std::make_unique<TCryptoProfile>();
            profile->ReadValues(profileKey);
            profile->SetPkiType(kind);
            FItems.push_back(std::move(profile));
        }
        // With 2 profiles from earlier kinds and 3 of this one, a "CurSel" of 1 gives index 3,
        // while 7 gives 9, which is outside the 5 and becomes -1. A later kind whose key opens
        // replaces the earlier result, even with -1.
        FLastUsedProfileIndex = curSel >= 0 && offset + curSel < Count() ? offset + curSel : -1;
    }
}

TCryptoProfile* TCryptoProfiles::FindProfile(const QString& ProfileName) const
{
    for (const auto& profile : FItems)
        if (profile->Name() == ProfileName)
            return profile.get();
    return nullptr;
}

TCryptoProfile* TCryptoProfiles::ProfileByName(const QString& ProfileName) const
{
    TCryptoProfile* profile = FindProfile(ProfileName);
    if (profile == nullptr)
        throw EVCertError(QStringLiteral("Профиль «%1» не найден").arg(ProfileName));
    return profile;
}

TCryptoProfile* TCryptoProfiles::LastUsedProfile() const
{
    return FLastUsedProfileIndex >= 0 && FLastUsedProfileIndex < Count() ? Items(FLastUsedProfileIndex) : nullptr;
}

void TCryptoProfiles::PopulateProfileList(QStringList& ProfileList, QList<TCryptoProfile*>* ProfRefs) const
{
    // Both lists are appended to and not cleared, so their indexes match only if they were equally
    // long before the call.
    for (const auto& profile : FItems) {
        ProfileList << profile->Name();
        if (ProfRefs != nullptr)
            ProfRefs->append(profile.get());
    }
}

void TCryptoProfiles::PopulateProfileSettingsList(QStringList& ProfileSettingsList, QList<TCryptoProfile*>* ProfRefs) const
{
    for (const auto& profile : FItems) {
        ProfileSettingsList << profile->BasePath();
        if (ProfRefs != nullptr)
            ProfRefs->append(profile.get());
    }
}
