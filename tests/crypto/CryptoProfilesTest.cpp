// Crypto profiles, key usages and the certificate cache read from the settings store.
#include "WrapperTestSupport.h"

#include "crypto/CertCache.h"
#include "crypto/CryptoProfiles.h"
#include "crypto/PkiRegistryKeys.h"
#include "crypto/RovuriroEKUs.h"
#include "crypto/VCertErrors.h"

#include <gtest/gtest.h>

namespace {

const QString kRovuriro = QStringLiteral("\\Software\\Rovuriro\\xpki\\Profiles\\");
const QString kLegacy = QStringLiteral("\\Software\\MDPREI\\mpki\\Profiles\\");

class CryptoProfilesTest : public ::testing::Test
{
protected:
    // A profile key with the given values (empty ones left out).
    static void Profile(const QString& kindKey, int number, const QString& name, const QString& basePath,
                        const QString& pse = QString(), const QString& store = QString())
    {
        // Profiles are numbered subkeys of their kind's key, so number 1 of a kind is written
        // under "...\Profiles\1".
        const QString key = kindKey + QString::number(number);
        SetRegistryValue(key, QStringLiteral("ProfileName"), name);
        // An empty argument leaves the value absent rather than storing an empty string, which is
        // how the tests describe a profile with no base path or no stores.
        if (!basePath.isEmpty())
            SetRegistryValue(key, QStringLiteral("BasePath"), basePath);
        if (!pse.isEmpty())
            SetRegistryValue(key, QStringLiteral("store_0"), pse);
        if (!store.isEmpty())
            SetRegistryValue(key, QStringLiteral("store_1"), store);
    }

    SettingsSandbox sandbox;
};

TEST_F(CryptoProfilesTest, PathsAreMadeFromTheBasePathOrTheBasePathFromTheStore)
{
    // "count" stands in the kind's key itself, beside the numbered subkeys, and has to match the
    // profiles written below.
    SetRegistryValue(kRovuriro, QStringLiteral("count"), 3);
    Profile(kRovuriro, 0, QStringLiteral("Основной"), QStringLiteral("/keys/main"));
    Profile(kRovuriro, 1, QStringLiteral("Из ПСП"), QString(), QStringLiteral("PSE://Signed//keys/spare/own.pse"),
            QStringLiteral("file:///keys/spare/local.pem"));
    Profile(kRovuriro, 2, QStringLiteral("Полный"), QStringLiteral("/keys/full/"), QStringLiteral("pse://signed//x/a.pse"));

    TCryptoProfiles profiles({pkiRovuriro});
    ASSERT_EQ(profiles.Count(), 3);
    const TCryptoProfile* main = profiles.Items(0);
    // The stored base path has no final slash and gets one when read.
    EXPECT_EQ(main->BasePath(), QStringLiteral("/keys/main/"));
    EXPECT_EQ(main->PSEPath(), QStringLiteral("pse://signed//keys/main/local.pse"));
    EXPECT_EQ(main->LocalStorePath(), QStringLiteral("file:///keys/main/local.gdbm"));
    EXPECT_EQ(main->PkiType(), pkiRovuriro);
    EXPECT_EQ(main->Number(), 0);

    const TCryptoProfile* spare = profiles.Items(1);
    EXPECT_EQ(spare->BasePath(), QStringLiteral("/keys/spare/"));
    // A stored path comes back exactly as written, upper-case letters of the prefix included.
    EXPECT_EQ(spare->PSEPath(), QStringLiteral("PSE://Signed//keys/spare/own.pse"));
    EXPECT_EQ(spare->LocalStorePath(), QStringLiteral("file:///keys/spare/local.pem"));
    EXPECT_EQ(spare->Number(), 1);

    // A stored base path wins over the store's directory: the result is /keys/full/ and not /x/.
    // The slash it already ends with isn't doubled.
    EXPECT_EQ(profiles.Items(2)->BasePath(), QStringLiteral("/keys/full/"));
    EXPECT_EQ(profiles.Items(2)->PSEPath(), QStringLiteral("pse://signed//x/a.pse"));

    QStringList names, bases;
    QList<TCryptoProfile*> refs;
    profiles.PopulateProfileList(names, &refs);
    profiles.PopulateProfileSettingsList(bases);
    EXPECT_EQ(names, QStringList({QStringLiteral("Основной"), QStringLiteral("Из ПСП"), QStringLiteral("Полный")}));
    EXPECT_EQ(bases, QStringList({QStringLiteral("/keys/main/"), QStringLiteral("/keys/spare/"), QStringLiteral("/keys/full/")}));
    // Pointers are compared, so the list must refer to the profiles held by the collection and not
    // to copies.
    EXPECT_EQ(refs, QList<TCryptoProfile*>({profiles.Items(0), profiles.Items(1), profiles.Items(2)}));
}

TEST_F(CryptoProfilesTest, AllowedKindsInKindOrderAndTheLastKindsCurSel)
{
    SetRegistryValue(kRovuriro, QStringLiteral("count"), 1);
    SetRegistryValue(kRovuriro, QStringLiteral("CurSel"), 0);
    Profile(kRovuriro, 0, QStringLiteral("Новый"), QStringLiteral("/n"));
    SetRegistryValue(kLegacy, QStringLiteral("count"), 2);
    SetRegistryValue(kLegacy, QStringLiteral("CurSel"), 1);
    Profile(kLegacy, 0, QStringLiteral("Старый"), QStringLiteral("/o"));
    Profile(kLegacy, 1, QStringLiteral("Старый 2"), QStringLiteral("/o2"));

    // The last kind's "CurSel" names that kind's profile, wherever it stands in the list;
    // a kind without profiles (the third) changes nothing.
    TCryptoProfiles all({pkiRovuriro, pkiLegacy, pkiMicrosoft});
    // Two legacy profiles, one Rovuriro profile and none of the third kind make three.
    ASSERT_EQ(all.Count(), 3);
    // Rovuriro is named first in the constructor call, yet the legacy profiles come first: the
    // position follows the order of the kinds, not that of the arguments.
    EXPECT_EQ(all.Items(0)->Name(), QStringLiteral("Старый"));
    EXPECT_EQ(all.Items(0)->PkiType(), pkiLegacy);
    EXPECT_EQ(all.Items(2)->PkiType(), pkiRovuriro);
    ASSERT_NE(all.LastUsedProfile(), nullptr);
    // Rovuriro's "CurSel" 0 counts within its own kind, so it selects the profile at index 2 of
    // the joint list. Taken as an index into that list, it would give "Старый".
    EXPECT_EQ(all.LastUsedProfile()->Name(), QStringLiteral("Новый"));
    // Read alone, the legacy kind is the last one, and its "CurSel" 1 picks its second profile.
    TCryptoProfiles legacy({pkiLegacy});
    ASSERT_NE(legacy.LastUsedProfile(), nullptr);
    EXPECT_EQ(legacy.LastUsedProfile()->Name(), QStringLiteral("Старый 2"));

    // "CurSel" beyond the kind's profiles: no last profile.
    SetRegistryValue(kRovuriro, QStringLiteral("CurSel"), 1);
    EXPECT_EQ(TCryptoProfiles({pkiRovuriro}).LastUsedProfile(), nullptr);
    // The legacy kind still has a valid "CurSel" 1 here, but an unusable selection in the last
    // kind doesn't fall back to an earlier kind.
    EXPECT_EQ(TCryptoProfiles({pkiRovuriro, pkiLegacy}).LastUsedProfile(), nullptr);
    // A kind without its Profiles key has none.
    EXPECT_EQ(TCryptoProfiles({pkiMicrosoft}).Count(), 0);
    EXPECT_EQ(TCryptoProfiles({pkiMicrosoft}).LastUsedProfile(), nullptr);
}

TEST_F(CryptoProfilesTest, ProfilesAreFoundByTheirExactName)
{
    SetRegistryValue(kRovuriro, QStringLiteral("count"), 1);
    Profile(kRovuriro, 0, QStringLiteral("Основной"), QStringLiteral("/n"));
    TCryptoProfiles profiles({pkiRovuriro});
    EXPECT_NE(profiles.FindProfile(QStringLiteral("Основной")), nullptr);
    // The names differ only in the case of the first letter, which is enough for no match.
    // FindProfile reports that with a null pointer, while ProfileByName throws and quotes the name
    // it was asked for.
    EXPECT_EQ(profiles.FindProfile(QStringLiteral("основной")), nullptr);
    try {
        profiles.ProfileByName(QStringLiteral("ОСНОВНОЙ"));
        // Reached only if nothing was thrown; without it a lookup that succeeds by mistake would
        // pass the test.
        FAIL();
    } catch (const EVCertError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Профиль «ОСНОВНОЙ» не найден"));
    }
}

TEST_F(CryptoProfilesTest, StoreProgramProfilesReadBack)
{
    TempDir dir;
    // The profile is written by the store program instead of the Profile helper, so this test
    // checks that the program and the reader agree on the layout of the settings.
    TestPki::runStoreProgram({QStringLiteral("profile"), QStringLiteral("--kind"), QStringLiteral("microsoft"),
                              QStringLiteral("--name"), QStringLiteral("Ключи"), QStringLiteral("--pse"),
                              dir.file(QStringLiteral("own.pse")), QStringLiteral("--store"),
                              dir.file(QStringLiteral("local.pem"))});
    TCryptoProfiles profiles({pkiMicrosoft});
    ASSERT_EQ(profiles.Count(), 1);
    // The program is given no base path, and the one read back is the directory of the two files
    // with a final slash.
    EXPECT_EQ(profiles.Items(0)->BasePath(), dir.path() + QLatin1Char('/'));
    EXPECT_EQ(profiles.Items(0)->PSEPath(), QStringLiteral("pse://signed/") + dir.file(QStringLiteral("own.pse")));
    EXPECT_EQ(profiles.Items(0)->LocalStorePath(), QStringLiteral("file://") + dir.file(QStringLiteral("local.pem")));
    ASSERT_NE(profiles.LastUsedProfile(), nullptr);
}

TEST_F(CryptoProfilesTest, KeyUsagesOfEveryKind)
{
    const QString oids = QStringLiteral("\\Software\\Rovuriro\\rpki\\OIDs\\");
    SetRegistryValue(oids + QStringLiteral("kvb"), QStringLiteral("LN"), QStringLiteral("Обмен с депозитарием"));
    SetRegistryValue(oids + QStringLiteral("kvb"), QStringLiteral("SN"), QStringLiteral("kvb"));
    SetRegistryValue(oids + QStringLiteral("kvb"), QStringLiteral("OID"), QStringLiteral("1.2.643.6.3.1.1"));
    // This entry has an OID but neither "LN" nor "SN", and it must still be counted.
    SetRegistryValue(QStringLiteral("\\Software\\MDPREI\\mpki\\OIDs\\e"), QStringLiteral("OID"), QStringLiteral("1.3.6.1.5.5.7.3.4"));
    TRovuriroEKUs ekus;
    ekus.LoadFromRegistry();
    ASSERT_EQ(ekus.Count(), 2);
    // The legacy entry was written last but is listed first, since entries are grouped by kind in
    // kind order. The key an entry is found under decides its kind: "mpki" gives pkiLegacy and
    // "rpki" gives pkiMicrosoft.
    EXPECT_EQ(ekus.Items(0).pkiType(), pkiLegacy);
    EXPECT_EQ(ekus.Items(0).OID(), QStringLiteral("1.3.6.1.5.5.7.3.4"));
    EXPECT_EQ(ekus.Items(1).pkiType(), pkiMicrosoft);
    EXPECT_EQ(ekus.Items(1).Name(), QStringLiteral("Обмен с депозитарием"));
    EXPECT_EQ(ekus.Items(1).ShortName(), QStringLiteral("kvb"));
    EXPECT_EQ(ekus.Items(1).OID(), QStringLiteral("1.2.643.6.3.1.1"));
}

TEST(CertCacheTest, StartsEmptyAndNeverRefreshed)
{
    TCertCache cache;
    // A subject that isn't in the cache yields a null pointer, not an empty list, so callers have
    // to test for it.
    EXPECT_EQ(cache.GetCertificates(QStringLiteral("CN=x")), nullptr);
    // 30 December 1899 is day zero of the Delphi and OLE date count. A starting time before it is
    // older than any date from that day on, so a comparison by age sees the cache as out of date.
    EXPECT_LT(cache.LastRefreshTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
}

} // namespace
