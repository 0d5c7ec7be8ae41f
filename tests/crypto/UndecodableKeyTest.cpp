// A certificate whose public key does not decode (it still parses and still
// matches its holder's signatures): a signature it carries is one that cannot
// be checked, with its reason, and no envelope is made for it or opened under
// its name; its record is still read.
#include "CryptoTestSupport.h"
#include "WrapperTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Replaces a certificate by one whose public key cannot be decoded and checks how far a provider
// still gets with it. Signatures and envelopes are first made with genuine certificates, then
// rewritten in place, and a second provider reads the result. The outcome is the same code and
// this text each time: as the status of a signature, or as an error raised when an envelope is
// made or opened. A refused envelope operation must leave no output file.
const QString kReason = QStringLiteral("Открытый ключ сертификата не распознан");

// Each test runs once for every kind listed at the end. GetParam goes to each OpenLocal, so the
// provider that writes a file and the one that reads it are of the same kind.
class UndecodableKey : public ::testing::TestWithParam<TPkiType>
{
protected:
    TempDir dir;
};

TEST_P(UndecodableKey, ASignatureCarryingTheCertificateIsNotCheckedAndStillNamesItsSigner)
{
    auto signer = OpenLocal(dir, GetParam(), {QStringLiteral("dep1")});
    const QString data = dir.write(QStringLiteral("order.xml"), "<order n=\"1\"/>");
    const QString sgn = dir.file(QStringLiteral("order.SGN"));
    signer->SignFile(true, data, sgn, true, QString(), true, false);
    // Written under the same name, so the verifier meets the altered file. The swap comes after
    // signing, which needs the working certificate.
    dir.write(QStringLiteral("order.SGN"), CarryingUndecodableKey(ReadAll(sgn), QStringLiteral("dep1")));

    auto verifier = OpenLocal(dir, GetParam(), {QStringLiteral("p2001")});
    std::unique_ptr<TRovuriroSignatures> signatures;
    // The call answers false without raising and still fills signatures, so the reason can be read
    // from the entry.
    EXPECT_FALSE(verifier->VerifyFile(signatures, sgn, data, false));

    ASSERT_EQ(signatures->Count(), 1);
    const TRovuriroSignature* s = signatures->SignatureAt(0);
    EXPECT_EQ(s->Status(), quint32(VCERT_E_KEY_UNREADABLE));
    EXPECT_EQ(s->StatusStr(), kReason);
    // Stops the test on null, because the lines below dereference the certificate.
    ASSERT_NE(s->Certificate(), nullptr);
    const TRovuriroCertificatePtr genuine = PkiCertificate(*verifier, QStringLiteral("dep1"));
    EXPECT_EQ(s->Certificate()->Subject(), genuine->Subject());
    // Subject and key identifier are the same as in the genuine certificate, so the signer can
    // still be named.
    EXPECT_EQ(s->Certificate()->KeyId(), genuine->KeyId());
    // The key's algorithm is named by its identifier, which does not need the key.
    EXPECT_EQ(s->Certificate()->Algorithm(), QStringLiteral("GOST R 34.10-2001"));
}

TEST_P(UndecodableKey, TheCertificateIsReadWithEveryFieldButNoEnvelopeIsMadeForIt)
{
    auto cp = OpenLocal(dir, GetParam(), {QStringLiteral("dep1")});
    QByteArray forged = PkiDerWithUndecodableKey(QStringLiteral("p2001"));
    // Creating the record succeeds; the trouble starts only when the key itself is needed, in
    // EncryptFile below.
    TRovuriroCertificatePtr recipient = TRovuriroCertificate::Create(cp.get(), Blk(forged));
    const TRovuriroCertificatePtr genuine = PkiCertificate(*cp, QStringLiteral("p2001"));
    EXPECT_EQ(recipient->Subject(), genuine->Subject());
    EXPECT_EQ(recipient->SerialNumber(), genuine->SerialNumber());
    EXPECT_EQ(recipient->Algorithm(), QStringLiteral("GOST R 34.10-2001"));

    TRovuriroCertificates receivers;
    // The altered certificate is the only receiver, so the error can come from no other.
    receivers.Add(recipient);
    const QString data = dir.write(QStringLiteral("order.xml"), "<order/>");
    const QString cry = dir.file(QStringLiteral("order.CRY"));
    const RaisedError error = RovuriroErrorOf([&] { cp->EncryptFile(true, data, cry, &receivers, false); });
    EXPECT_EQ(error.code, quint32(VCERT_E_KEY_UNREADABLE));
    EXPECT_EQ(error.message, kReason);
    EXPECT_FALSE(QFile::exists(cry));
}

TEST_P(UndecodableKey, AnEnvelopeNamingTheSenderIsNotOpened)
{
    auto sender = OpenLocal(dir, GetParam(), {QStringLiteral("dep1")});
    TRovuriroCertificates receivers;
    receivers.Add(PkiCertificate(*sender, QStringLiteral("p2001")));
    const QString data = dir.write(QStringLiteral("order.xml"), "<order/>");
    const QString cry = dir.file(QStringLiteral("order.CRY"));
    sender->EncryptFile(true, data, cry, &receivers, false);
    // Only the sender's certificate is swapped. The envelope was made for the genuine p2001, whose
    // key the recipient holds, so the refusal is due to the sender's key.
    dir.write(QStringLiteral("order.CRY"), CarryingUndecodableKey(ReadAll(cry), QStringLiteral("dep1")));

    auto recipient = OpenLocal(dir, GetParam(), {QStringLiteral("p2001")});
    const QString plain = dir.file(QStringLiteral("plain.xml"));
    TRovuriroCertificatePtr named;
    const RaisedError error = RovuriroErrorOf([&] { recipient->DecryptFile(cry, plain, &named); });
    EXPECT_EQ(error.code, quint32(VCERT_E_KEY_UNREADABLE));
    EXPECT_EQ(error.message, kReason);
    EXPECT_FALSE(QFile::exists(plain));
}

INSTANTIATE_TEST_SUITE_P(Generations, UndecodableKey, ::testing::Values(pkiRovuriro, pkiLegacy),
                         [](const ::testing::TestParamInfo<TPkiType>& info) {
                             // Whatever is not pkiLegacy is called Current. Test names must be
                             // unique, so a third kind in Values would need a name of its own
                             // here.
                             return std::string(info.param == pkiLegacy ? "Legacy" : "Current");
                         });

} // namespace
