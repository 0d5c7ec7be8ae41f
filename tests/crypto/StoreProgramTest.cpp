// The store program: personal stores from PKCS#12, and crypto profiles in the
// settings store where the workstation reads them.
#include "CryptoTestSupport.h"

#include "core/settings/Registry.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Runs the store program with command-line arguments and checks what it leaves on disk and in the
// settings store. One test turns a PKCS#12 file into a personal store and judges it by use: a
// provider opens it, signs and verifies. The other records several profiles and reads the registry
// keys back. The order of its runs matters, because entries are numbered as they come and a
// repeated name goes to its existing entry.
TEST(StoreProgram, PersonalStoreFromPkcs12SignsAndKeepsItsKeyPrivate)
{
    TempDir dir;
    const TestPki& pki = TestPki::instance();
    const QString pse = dir.file(QStringLiteral("own.pse"));
    TestPki::runStoreProgram({QStringLiteral("pse"), pse, QStringLiteral("--p12"), pki.p12(QStringLiteral("p2001")),
                              QStringLiteral("--password"), QStringLiteral("secret")});
    // The mask keeps only the group and other bits, so an empty result means that nobody but the
    // owner can read or write the file.
    EXPECT_EQ(QFileInfo(pse).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    // Same PKCS#12 file as above with a different password, so the failure comes from the
    // password.
    EXPECT_ANY_THROW(TestPki::runStoreProgram({QStringLiteral("pse"), dir.file(QStringLiteral("bad.pse")), QStringLiteral("--p12"),
                                               pki.p12(QStringLiteral("p2001")), QStringLiteral("--password"),
                                               QStringLiteral("wrong")}));

    TRovuriroCryptoProvider cp(pkiRovuriro, true, QStringLiteral(PROVIDER_PATH));
    // The program was given a plain path, while the provider takes a location with a scheme, so
    // the prefix is added here.
    cp.InitializeLocal(QStringLiteral("pse://signed/") + pse, pki.makeFullStore(dir.file(QStringLiteral("local.pem"))),
                       TTraceLineCallback(), 0, QString());
    EXPECT_EQ(cp.SessionCertificate()->Subject(), PkiCertificate(cp, QStringLiteral("p2001"))->Subject());
    const QString data = dir.write(QStringLiteral("d.txt"), "x");
    cp.SignFile(true, data, dir.file(QStringLiteral("d.sgn")), true, QString(), true, false);
    std::unique_ptr<TRovuriroSignatures> signatures;
    EXPECT_TRUE(cp.VerifyFile(signatures, dir.file(QStringLiteral("d.sgn")), data, false));
}

TEST(StoreProgram, ProfilesAreRecordedUnderTheKindsKey)
{
    TempDir dir;
    // One run of the program for each profile. The test only names the two store paths and creates
    // no such files beforehand.
    auto profile = [&](const QString& kind, const QString& name, const QString& file) {
        TestPki::runStoreProgram({QStringLiteral("profile"), QStringLiteral("--kind"), kind, QStringLiteral("--name"), name,
                                  QStringLiteral("--pse"), dir.file(file + QStringLiteral(".pse")), QStringLiteral("--store"),
                                  dir.file(file + QStringLiteral(".pem"))});
    };
    profile(QStringLiteral("rovuriro"), QStringLiteral("Основной"), QStringLiteral("main"));
    profile(QStringLiteral("rovuriro"), QStringLiteral("Резервный"), QStringLiteral("spare"));
    // Repeats the first name with other files. It must overwrite entry 0 rather than add a third,
    // which is why main2 is expected below and count stays 2.
    profile(QStringLiteral("rovuriro"), QStringLiteral("Основной"), QStringLiteral("main2"));
    profile(QStringLiteral("legacy"), QStringLiteral("Старый"), QStringLiteral("old"));

    const QString key = QStringLiteral("\\Software\\Rovuriro\\xpki\\Profiles\\");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(key));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("count")), 2);
    // The selection stays on the first profile although others were recorded after it.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("CurSel")), 0);
    // The path is given in full again, so one registry object can move from key to key.
    ASSERT_TRUE(reg.OpenKeyReadOnly(key + QStringLiteral("0")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("ProfileName")), QStringLiteral("Основной"));
    // The program was given plain paths and adds the schemes itself, a different one for each kind
    // of store.
    EXPECT_EQ(reg.ReadString(QStringLiteral("store_0")), QStringLiteral("pse://signed/") + dir.file(QStringLiteral("main2.pse")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("store_1")), QStringLiteral("file://") + dir.file(QStringLiteral("main2.pem")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("BasePath")), dir.path() + QLatin1Char('/'));
    ASSERT_TRUE(reg.OpenKeyReadOnly(key + QStringLiteral("1")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("ProfileName")), QStringLiteral("Резервный"));
    // The legacy kind has its own root key and its own numbering from 0, so its profile does not
    // raise the count read above.
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\MDPREI\\mpki\\Profiles\\0")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("ProfileName")), QStringLiteral("Старый"));
}

} // namespace
