// The provider's stores: opening a local session, certificates and revocation
// lists added to the local store, and the lists fetched from their
// distribution points.
#include "CryptoTestSupport.h"

#include "core/text/CodePages.h"

#include <gtest/gtest.h>

namespace {

// Exercises a provider session from its opening to changes in its local store. Each row says which
// store paths are given, which files exist and the code expected, with 0 for success, and the
// parameterised test builds just those files. The update tests open a session over a chosen set of
// certificates and lists, and this starting content decides whether an addition chains, is too old
// or turns a signer into a revoked one. Failures are seen in two ways: as errors raised by the
// provider class and as codes returned by the raw API.
struct OpenCase {
    const char* name;
    bool pseGiven, pseExists, storeGiven, storeExists;
    quint32 code;
};

// A path that is not given is passed as an empty string, and its exists flag is then not looked
// at.
const OpenCase kOpenCases[] = {
    {"Opens", true, true, true, true, 0},
    {"MissingPersonalStore", true, false, true, true, VCERT_E_PSE_NOT_FOUND},
    {"MissingLocalStore", true, true, true, false, VCERT_E_LOCAL_STORE_NOT_FOUND},
    {"EmptyPersonalStorePath", false, false, true, true, VCERT_E_EMPTY_PATH},
    {"EmptyLocalStorePath", true, true, false, false, VCERT_E_EMPTY_PATH},
};

// gtest finds this overload when it prints a parameter; without it a failure would show the raw
// bytes of the struct.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class OpeningLocalSession : public ::testing::TestWithParam<OpenCase>
{
};

TEST_P(OpeningLocalSession, AnswersTheStoresCode)
{
    const OpenCase& c = GetParam();
    TempDir dir;
    const TestPki& pki = TestPki::instance();
    QString pse, store;
    // Three outcomes: a real store, a well-formed location with no file behind it, or a string
    // left empty.
    if (c.pseGiven)
        pse = c.pseExists ? pki.makePse(dir.file(QStringLiteral("own.pse")), {QStringLiteral("p2001")})
                          : QStringLiteral("pse://signed/") + dir.file(QStringLiteral("none.pse"));
    if (c.storeGiven)
        store = c.storeExists ? pki.makeFullStore(dir.file(QStringLiteral("local.pem")))
                              : QStringLiteral("file://") + dir.file(QStringLiteral("none.pem"));
    TRovuriroCryptoProvider cp(pkiRovuriro, true, QStringLiteral(PROVIDER_PATH));
    // The Opens row expects 0 from this same line, so a call that raises nothing answers code 0.
    const RaisedError e = RovuriroErrorOf([&] { cp.InitializeLocal(pse, store, TTraceLineCallback(), 0, QString()); });
    EXPECT_EQ(e.code, c.code);
    if (c.code != 0) {
        EXPECT_EQ(e.message, cp.Api().VCERT_GetErrorText(c.code));
        EXPECT_FALSE(e.message.isEmpty());
        // An empty path is reported under the provider's own method, a missing file under the
        // library call that met it.
        EXPECT_EQ(e.source, c.code == VCERT_E_EMPTY_PATH ? QStringLiteral("CryptoProvider.CreateLocal('')")
                                                         : QStringLiteral("VCERT_InitializeEx"));
    }
}

// Row names become test names, so they must be unique and keep to letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, OpeningLocalSession, ::testing::ValuesIn(kOpenCases),
                         [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

// The whole trace is compared, in order: the parameters as passed, then the call with its result.
// The 2 given as the flag must come back as Params.Flag=2.
TEST(LocalSessionTrace, InitializationTellsItsRecord)
{
    TempDir dir;
    const TestPki& pki = TestPki::instance();
    const QString pse = pki.makePse(dir.file(QStringLiteral("own.pse")), {QStringLiteral("p2001")});
    const QString store = pki.makeFullStore(dir.file(QStringLiteral("local.pem")));
    TRovuriroCryptoProvider cp(pkiRovuriro, true, QStringLiteral(PROVIDER_PATH));
    QStringList lines;
    cp.InitializeLocal(pse, store, [&](const QString& line) { lines << line; }, 2, QStringLiteral("ldap://dir/o=x"));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("\t\tParams.Size=32"), QStringLiteral("\t\tParams.Flag=2"),
                                  QStringLiteral("\t\tParams.pse=") + pse, QStringLiteral("\t\tParams.LocalStore=") + store,
                                  QStringLiteral("\t\tParams.Ldap=ldap://dir/o=x"),
                                  QStringLiteral("\t\tVCERT_InitializeEx(CRYPT_LOCAL, Params, fContext): 0")}));
}

class LocalStoreUpdates : public ::testing::Test
{
protected:
    // A session of the second participant on a local store of those certificates and lists.
    std::unique_ptr<TRovuriroCryptoProvider> session(const QStringList& certs, const QStringList& crls)
    {
        // The file name is fixed, so two sessions made in one test would share the same store
        // file.
        const QString store = pki.makeStore(dir.file(QStringLiteral("local.pem")), certs, crls);
        return OpenLocal(dir, pkiRovuriro, {QStringLiteral("second")}, store);
    }

    quint32 addCrl(TRovuriroCryptoProvider& cp, const QString& name)
    {
        QByteArray crl = ReadAll(pki.crl(name));
        // The block refers to the bytes of crl and does not own them, so the array has to live
        // until the call returns.
        TMemBlk blk = Blk(crl);
        const TAddParams params{0, nullptr};
        return cp.Api().VCERT_AddCRL(cp.Context(), &params, &blk);
    }

    // The status of a signature by "revoked" checked in the session.
    quint32 revokedSignerStatus(TRovuriroCryptoProvider& cp)
    {
        // The signer has a provider of its own and the check runs in cp, so the status reflects
        // what cp's store knows at that moment. Calling this before and after an update shows the
        // effect of the new list.
        auto signer = OpenLocal(dir, pkiRovuriro, {QStringLiteral("revoked")});
        const QString data = dir.write(QStringLiteral("d.txt"), "x"), sgn = dir.file(QStringLiteral("d.sgn"));
        signer->SignFile(true, data, sgn, true, QString(), true, false);
        std::unique_ptr<TRovuriroSignatures> signatures;
        cp.VerifyFile(signatures, sgn, data, false);
        return signatures->SignatureAt(0)->Status();
    }

    TempDir dir;
    const TestPki& pki = TestPki::instance();
};

TEST_F(LocalStoreUpdates, CertificateThatChainsIsAddedOnceAndFound)
{
    auto cp = session({QStringLiteral("root2001")}, {QStringLiteral("root2001")});
    std::unique_ptr<TRovuriroCertificates> found;
    const QString dep1Subject = PkiCertificate(*cp, QStringLiteral("dep1"))->Subject();
    // The search comes first to show that the store lacks the certificate, so the later count of 1
    // can only come from the additions.
    EXPECT_EQ(cp->FindAllCertificates(found, {FIELD_SUBJECT}, {dep1Subject}, false, false, false, false), 0);

    QByteArray der = ReadAll(pki.cert(QStringLiteral("dep1")));
    cp->AddCertificate(Blk(der));
    // Adding the same certificate again raises no error and leaves a single copy.
    cp->AddCertificate(Blk(der));
    EXPECT_EQ(cp->FindAllCertificates(found, {FIELD_SUBJECT}, {dep1Subject}, false, false, false, false), 1);
}

TEST_F(LocalStoreUpdates, CertificateOfAnUntrustedChainIsRefused)
{
    // The store holds just root2001, and the certificate offered does not chain to it.
    auto cp = session({QStringLiteral("root2001")}, {QStringLiteral("root2001")});
    QByteArray der = ReadAll(pki.cert(QStringLiteral("stranger")));
    EXPECT_EQ(RovuriroCodeOf([&] { cp->AddCertificate(Blk(der)); }), quint32(VCERT_E_CHAIN_UNTRUSTED));
}

TEST_F(LocalStoreUpdates, CertificateOutsideItsValidityIsRefused)
{
    auto cp = session({QStringLiteral("root2001")}, {QStringLiteral("root2001")});
    QByteArray der = ReadAll(pki.cert(QStringLiteral("expired")));
    // The store is the same as for the untrusted chain, but the answer differs: a caller can tell
    // a bad period from a bad chain by the code.
    EXPECT_EQ(RovuriroCodeOf([&] { cp->AddCertificate(Blk(der)); }), quint32(VCERT_E_CERT_EXPIRED));
}

TEST_F(LocalStoreUpdates, UnreachableLdapDirectoryFailsARemoteSearch)
{
    const QString store = pki.makeFullStore(dir.file(QStringLiteral("local.pem")));
    const QString pse = pki.makePse(dir.file(QStringLiteral("own.pse")), {QStringLiteral("p2001")});
    TRovuriroCryptoProvider cp(pkiRovuriro, true, QStringLiteral(PROVIDER_PATH));
    // Opening the session does not need the directory. Nothing answers at this address, yet the
    // failure shows only when a remote search is made.
    cp.InitializeLocal(pse, store, TTraceLineCallback(), 0, QStringLiteral("ldap://127.0.0.1:1/o=test"));
    std::unique_ptr<TRovuriroCertificates> found;
    const QString subject = PkiCertificate(cp, QStringLiteral("dep1"))->Subject();
    // The fourth argument chooses where to look. With false the certificate is found in the local
    // store; with true the same subject fails, so a local match does not hide a directory that
    // cannot be reached.
    EXPECT_EQ(cp.FindAllCertificates(found, {FIELD_SUBJECT}, {subject}, false, false, false, false), 1);
    EXPECT_EQ(RovuriroCodeOf([&] { cp.FindAllCertificates(found, {FIELD_SUBJECT}, {subject}, true, false, false, false); }),
              quint32(VCERT_E_LDAP));
}

TEST_F(LocalStoreUpdates, OlderListThanTheStoredOneIsRefused)
{
    auto cp = session({QStringLiteral("root2001")}, {QStringLiteral("root2001")});
    EXPECT_EQ(addCrl(*cp, QStringLiteral("root2001-old")), quint32(VCERT_E_CRL_OLDER));
    // A list equal to the stored one is not older, so it is accepted again.
    EXPECT_EQ(addCrl(*cp, QStringLiteral("root2001")), 0u);
    // The issuer of this list is not in the store, so the list is refused for its chain and not
    // for its age.
    EXPECT_EQ(addCrl(*cp, QStringLiteral("ca2012")), quint32(VCERT_E_CHAIN_UNTRUSTED));
}

TEST_F(LocalStoreUpdates, UpdateFromFileDistributionPointReplacesOlderList)
{
    // The session starts with the older list, under which the signer still passes with status 0;
    // the update must bring the list that revokes it.
    auto cp = session({QStringLiteral("root2001"), QStringLiteral("second")}, {QStringLiteral("root2001-old")});
    EXPECT_EQ(revokedSignerStatus(*cp), 0u);
    EXPECT_EQ(cp->Api().VCERT_UpdateCRLs(cp->Context()), 0u);
    EXPECT_EQ(revokedSignerStatus(*cp), quint32(VCERT_S_SIGNER_REVOKED));
    // The old list is now refused, which shows that the fetched one was stored and not just used
    // for the check.
    EXPECT_EQ(addCrl(*cp, QStringLiteral("root2001-old")), quint32(VCERT_E_CRL_OLDER));
}

TEST_F(LocalStoreUpdates, UnreachableDistributionPointAnswersFailureAndItsText)
{
    auto cp = session({QStringLiteral("strangerca"), QStringLiteral("stranger")}, {});
    const quint32 code = cp->Api().VCERT_UpdateCRLs(cp->Context());
    EXPECT_EQ(code, quint32(VCERT_E_CRL_FETCH_FAILED));
    EXPECT_FALSE(cp->Api().VCERT_GetErrorText(code).isEmpty());

    // Zero-filled, so the text written into it is followed by a zero wherever it ends.
    QByteArray buffer(65536, '\0');
    TMemBlk blk = Blk(buffer);
    // This route answers the same code as VCERT_UpdateCRLs and also writes a message that names
    // the list it could not fetch.
    EXPECT_EQ(cp->Api().VCERT_Ctrl(cp->Context(), VCERT_CTRL_UPDATE_CRLS, &blk), quint32(VCERT_E_CRL_FETCH_FAILED));
    // Building the array from constData stops at the first zero and drops the unused tail. The
    // text is in the ANSI code page, so it is converted before the path is looked for.
    const QString message = AnsiToUnicode(QByteArray(buffer.constData()));
    EXPECT_TRUE(message.contains(pki.crl(QStringLiteral("missing")))) << message.toStdString();
    // The size comes back as the length of the text without its zero: for 40 bytes of text the
    // first zero is at index 40, and size is 40, no longer 65536.
    EXPECT_EQ(blk.size, quint32(buffer.indexOf('\0')));
}

} // namespace
