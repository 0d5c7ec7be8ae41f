// The status of each signature of a check: valid only when the data is
// unchanged, the signer is known, chains to a CA of the verifier's local store,
// is not revoked, and every issuer has a current list in that store.
#include "CryptoTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct StatusCase {
    const char* name;
    const char* signer;
    bool withCertificate;    // the signer's certificate travels in the signature
    bool changeData;         // the data is altered after signing
    const char* storeCerts;  // the verifier's local store (comma-separated names)
    const char* storeCrls;
    quint32 status;
};

const char kTrusted[] = "root2001,ca2012,rsaca,dep1";

const StatusCase kCases[] = {
    {"Valid", "p2001", true, false, kTrusted, "root2001,ca2012,rsaca", 0},
    {"ValidThroughIntermediateCa", "p2012", true, false, kTrusted, "root2001,ca2012,rsaca", 0},
    {"DataChanged", "p2001", true, true, kTrusted, "root2001,ca2012,rsaca", VCERT_S_DATA_CHANGED},
    {"SignerUnknownToTheStore", "second", false, false, kTrusted, "root2001,ca2012,rsaca", VCERT_S_SIGNER_UNKNOWN},
    {"SignerKnownByTheStore", "second", false, false, "root2001,second", "root2001", 0},
    {"ChainUntrusted", "stranger", true, false, kTrusted, "root2001,ca2012,rsaca", VCERT_S_CHAIN_UNTRUSTED},
    {"SignerCertificateExpired", "expired", true, false, kTrusted, "root2001,ca2012,rsaca", VCERT_S_CERT_EXPIRED},
    {"SignerRevoked", "revoked", true, false, kTrusted, "root2001,ca2012,rsaca", VCERT_S_SIGNER_REVOKED},
    {"CrlMissing", "p2001", true, false, kTrusted, "ca2012,rsaca", VCERT_S_CRL_MISSING},
    {"IntermediateCrlMissing", "p2012", true, false, kTrusted, "root2001,rsaca", VCERT_S_CRL_MISSING},
    {"CrlOutOfDate", "p2001", true, false, kTrusted, "root2001-stale,ca2012,rsaca", VCERT_S_CRL_MISSING},
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

QStringList names(const char* list) { return QString::fromLatin1(list).split(QLatin1Char(','), Qt::SkipEmptyParts); }

class VerificationStatus : public ::testing::TestWithParam<StatusCase>
{
protected:
    TempDir dir;
    const TestPki& pki = TestPki::instance();
};

TEST_P(VerificationStatus, EachCaseHasItsStatus)
{
    const StatusCase& c = GetParam();
    auto signer = OpenLocal(dir, pkiRovuriro, {QString::fromLatin1(c.signer)});
    const QString data = dir.write(QStringLiteral("order.xml"), "<order n=\"1\"/>");
    const QString sgn = dir.file(QStringLiteral("order.SGN"));
    signer->SignFile(true, data, sgn, true, QString(), c.withCertificate, false);
    if (c.changeData)
        dir.write(QStringLiteral("order.xml"), "<order n=\"2\"/>");

    const QString store = pki.makeStore(dir.file(QStringLiteral("verifier.pem")), names(c.storeCerts), names(c.storeCrls));
    auto verifier = OpenLocal(dir, pkiRovuriro, {QStringLiteral("dep1")}, store);
    std::unique_ptr<TRovuriroSignatures> signatures;
    EXPECT_EQ(verifier->VerifyFile(signatures, sgn, data, false), c.status == 0);
    ASSERT_EQ(signatures->Count(), 1);
    EXPECT_EQ(signatures->SignatureAt(0)->Status(), c.status) << signatures->SignatureAt(0)->StatusStr().toStdString();
    EXPECT_FALSE(signatures->SignatureAt(0)->StatusStr().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, VerificationStatus, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

class VerificationResult : public ::testing::Test
{
protected:
    // The raw result code of checking a detached signature through the library.
    quint32 verifyCode(TRovuriroCryptoProvider& cp, const QString& data, const QString& sgn, quint32& count)
    {
        TVerifyParams params{};
        params.flags = VCERT_VERIFY_PKCS7 | VCERT_VERIFY_DETACHED;
        params.version = 1;
        params.mask = VCERT_FIELDS_ALL;
        TVerifyResult result{0, nullptr};
        const QByteArray d = data.toUtf8(), s = sgn.toUtf8();
        const quint32 code = cp.Api().VCERT_VerifyFile(cp.Context(), &params, d.constData(), s.constData(), nullptr, &result);
        count = result.count;
        for (quint32 i = 0; i < result.count; ++i) {
            cp.Api().VCERT_FreeCert(cp.Context(), result.items[i].cert);
            cp.Api().VCERT_FreeMem(cp.Context(), result.items[i].cert);
        }
        cp.Api().VCERT_FreeMem(cp.Context(), result.items);
        return code;
    }

    TempDir dir;
};

TEST_F(VerificationResult, TwoSignaturesOfWhichOneIsBadAreBothListed)
{
    auto good = OpenLocal(dir, pkiRovuriro, {QStringLiteral("p2001")});
    auto bad = OpenLocal(dir, pkiRovuriro, {QStringLiteral("stranger")});
    const QString data = dir.write(QStringLiteral("order.xml"), "<order/>");
    const QString sgn = dir.file(QStringLiteral("order.SGN")), both = dir.file(QStringLiteral("both.SGN"));
    good->SignFile(true, data, sgn, true, QString(), true, false);
    bad->SignFile(true, data, both, true, sgn, true, false);

    std::unique_ptr<TRovuriroSignatures> signatures;
    EXPECT_FALSE(good->VerifyFile(signatures, both, data, false));
    ASSERT_EQ(signatures->Count(), 2);
    // A set of signatures keeps no order: each is told by its signer.
    QMap<QString, quint32> statusBySigner;
    for (int i = 0; i < signatures->Count(); ++i)
        statusBySigner[signatures->SignatureAt(i)->Certificate()->Subject().contains(QStringLiteral("Чужой"))
                           ? QStringLiteral("stranger")
                           : QStringLiteral("participant")] = signatures->SignatureAt(i)->Status();
    EXPECT_EQ(statusBySigner.value(QStringLiteral("participant"), 1), 0u);
    EXPECT_EQ(statusBySigner.value(QStringLiteral("stranger")), quint32(VCERT_S_CHAIN_UNTRUSTED));
    quint32 count = 0;
    EXPECT_EQ(verifyCode(*good, data, both, count), quint32(VCERT_E_SOME_SIGNATURES_INVALID));
    EXPECT_EQ(count, 2u);
}

TEST_F(VerificationResult, FileWithoutSignaturesAnswersItsCodeAndRaisesNothing)
{
    auto cp = OpenLocal(dir, pkiRovuriro, {QStringLiteral("p2001")});
    const QString plain = dir.write(QStringLiteral("plain.txt"), "not signed at all");
    std::unique_ptr<TRovuriroSignatures> signatures;
    EXPECT_FALSE(cp->VerifyFile(signatures, plain, QString(), false));
    EXPECT_EQ(signatures->Count(), 0);
    quint32 count = 1;
    EXPECT_EQ(verifyCode(*cp, plain, plain, count), quint32(VCERT_E_NO_SIGNATURES));
    EXPECT_EQ(count, 0u);
}

} // namespace
