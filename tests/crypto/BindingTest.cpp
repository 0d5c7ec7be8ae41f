// The binding of a provider library: loading by file name, the entry points
// bound by name, and the texts of result codes.
#include "CryptoTestSupport.h"

#include "ErrorOf.h"
#include "crypto/VCertApi.h"

#include <gtest/gtest.h>

namespace {

// Loads provider libraries through TVCERTApi and checks what the binding yields: a missing path, a
// fake provider with a gap, and the current and legacy provider libraries. Once an api object is
// constructed, Proc shows which entry points were found, and the VCERT_ calls go through them. The
// other tests check the entry names, the certificate record size, the declared file version and
// the library file chosen for a provider kind.
TEST(Binding, MissingLibraryNamesTheFile)
{
    const QString message = ErrorOf<EVcertBindingError>([] { TVCERTApi api(false, true, QStringLiteral("/nonexistent/libnone.so")); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Error while loading library /nonexistent/libnone.so\r\n"))) << message.toStdString();
    // Some further text must follow the fixed prefix. Its wording comes from the system's loader,
    // so just the length is compared.
    EXPECT_GT(message.size(), QStringLiteral("Error while loading library /nonexistent/libnone.so\r\n").size());
}

TEST(Binding, TextOfACodeIsTrimmedAndNeverRaises)
{
    FakeProvider fake;
    TVCERTApi api(false, true, QStringLiteral(FAKE_PROVIDER_PATH));
    EXPECT_EQ(api.VCERT_GetErrorText(0xE0700046), QStringLiteral("fake error E0700046"));
    // The second code has no text here, and the result is an empty string, not an exception.
    EXPECT_EQ(api.VCERT_GetErrorText(0x12345678), QString());
}

TEST(Binding, EntryPointTheLibraryLacksRaisesItsNameWhenCalled)
{
    FakeProvider fake;
    TVCERTApi api(false, true, QStringLiteral(FAKE_PROVIDER_PATH));
    // Construction succeeds although VCERT_HashFile is absent. The gap is a null pointer here and
    // turns into an exception at the call below, so an older library stays usable for the
    // functions it has.
    EXPECT_EQ(api.Proc(TDLLProcs::fnHashFile), nullptr);
    TMemBlk hash{0, nullptr};
    const QString message = ErrorOf<EVcertBindingError>([&] { api.VCERT_HashFile(nullptr, "x", &hash); });
    EXPECT_TRUE(message.contains(QStringLiteral("VCERT_HashFile"))) << message.toStdString();
}

TEST(Binding, ProviderExportsTheEntryPointsTheWorkstationCalls)
{
    // These 29 entries are checked both ways: the count of bound entries must equal the list's
    // size, and each listed entry must be bound. Adding an export to a provider, or dropping one,
    // therefore means editing this list.
    const TDLLProcs called[] = {
        TDLLProcs::fnInitializeEx, TDLLProcs::fnUninitialize, TDLLProcs::fnGetErrorText, TDLLProcs::fnFindCert,
        TDLLProcs::fnParseCert, TDLLProcs::fnFreeCert, TDLLProcs::fnAllocMem, TDLLProcs::fnFreeMem,
        TDLLProcs::fnSignFile, TDLLProcs::fnStrSignFile, TDLLProcs::fnSignedInfoFile, TDLLProcs::fnFreeSignedInfoResult,
        TDLLProcs::fnVerifyFile, TDLLProcs::fnVerifyMem, TDLLProcs::fnEncryptFile, TDLLProcs::fnStrEncryptFile,
        TDLLProcs::fnDecryptFile, TDLLProcs::fnFreeDecryptResult, TDLLProcs::fnContainerEncryptFile,
        TDLLProcs::fnContainerDecryptFile, TDLLProcs::fnHashFile, TDLLProcs::fnHashMem, TDLLProcs::fnAddCertificate,
        TDLLProcs::fnAddCRL, TDLLProcs::fnUpdateCRLs, TDLLProcs::fnCtrl, TDLLProcs::fnAuthorize,
        TDLLProcs::fnDetachSignFile, TDLLProcs::fnAttachSignFile};
    for (const char* file : {PROVIDER_PATH, LEGACY_PROVIDER_PATH}) {
        TVCERTApi api(false, true, QString::fromUtf8(file));
        int bound = 0;
        // Walks the whole table, so an entry that is bound but not listed raises the count above
        // 29.
        for (int i = 0; i < DLLProcCount; ++i)
            bound += api.Proc(TDLLProcs(i)) != nullptr ? 1 : 0;
        EXPECT_EQ(bound, int(std::size(called))) << file;
        for (TDLLProcs proc : called)
            EXPECT_NE(api.Proc(proc), nullptr) << VcertEntryName(proc).toStdString();
    }
}

TEST(Binding, EntryNamesFollowTheOrderOfBinding)
{
    EXPECT_EQ(DLLProcCount, 98);
    EXPECT_EQ(VcertEntryName(TDLLProcs::fnAddCRL), QStringLiteral("VCERT_AddCRL"));
    EXPECT_EQ(VcertEntryName(TDLLProcs::fnInitializeEx), QStringLiteral("VCERT_InitializeEx"));
    // The last index is 97, which pins the end of the table as well as its length.
    EXPECT_EQ(VcertEntryName(TDLLProcs(DLLProcCount - 1)), QStringLiteral("VCERT_StrEncryptedInfoFile"));
}

TEST(Binding, CertificateSizeIsTheGenerationsRecord)
{
    // The first argument selects the generation: true gives the 392-byte record, false the
    // 408-byte one.
    EXPECT_EQ(TVCERTApi(true, true, QStringLiteral(LEGACY_PROVIDER_PATH)).CertificateSize(), 392);
    EXPECT_EQ(TVCERTApi(false, true, QStringLiteral(PROVIDER_PATH)).CertificateSize(), 408);
}

TEST(Binding, ProviderDeclaresItsVersion)
{
    quint16 v[4] = {};
    // The four parts of the version come back through the arguments, highest first: 5, 2, 350 and
    // 0.
    ASSERT_TRUE(GetProviderFileVersion(QStringLiteral(PROVIDER_PATH), v[0], v[1], v[2], v[3]));
    EXPECT_EQ(QStringLiteral("%1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]), QStringLiteral("5.2.350.0"));
    // A library that declares none, and a file that is not there.
    EXPECT_FALSE(GetProviderFileVersion(QStringLiteral("libc.so.6"), v[0], v[1], v[2], v[3]));
    EXPECT_FALSE(GetProviderFileVersion(QStringLiteral("/nonexistent/libtalvpki.so"), v[0], v[1], v[2], v[3]));
}

TEST(Binding, KindsLoadTheirLibraryFiles)
{
    EXPECT_EQ(ProviderLibraryFile(pkiLegacy, true), QStringLiteral("libtalvpki-legacy.so"));
    EXPECT_EQ(ProviderLibraryFile(pkiRovuriro, true), QStringLiteral("libtalvpki.so"));
    // The Microsoft kind shares its library file with the Rovuriro kind.
    EXPECT_EQ(ProviderLibraryFile(pkiMicrosoft, false), QStringLiteral("libtalvpki.so"));
    // Found by the run path of the program when its own folder lacks it.
    TRovuriroCryptoProvider cp(pkiMicrosoft, true);
    EXPECT_NE(cp.Api().Proc(TDLLProcs::fnSignFile), nullptr);
}

} // namespace
