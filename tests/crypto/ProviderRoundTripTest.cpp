// Signing, checking, encrypting, decrypting and hashing through the provider
// objects on the real provider library, for each algorithm, and the same
// messages read and written by the openssl command.
#include "CryptoTestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>

namespace {

// Four pairs of key and session kind go through the same tests: signing, enveloping and hashing
// with the provider objects, with openssl as the independent other side. Messages cross in both
// directions, so an error made alike in writing and reading would still show. googletest builds a
// new fixture for each test, and SetUp gives it its own directory, open session, data file and
// bundle of authority certificates before the body runs.
struct Algorithm {
    const char* key;
    TPkiType kind;
    const char* algorithm; // the certificate record's name of it
    const char* cipher;    // openssl's content cipher for the key
};

// The key "p2001" appears twice, under different session kinds, so the key alone does not identify
// a row.
const Algorithm kAlgorithms[] = {
    {"p2001", pkiRovuriro, "GOST R 34.10-2001", "-gost89"},
    {"p2012", pkiMicrosoft, "GOST R 34.10-2012", "-gost89"},
    {"prsa", pkiRovuriro, "RSA", "-aes256"},
    {"p2001", pkiLegacy, "GOST R 34.10-2001", "-gost89"},
};

void PrintTo(const Algorithm& a, std::ostream* os) { *os << a.key << " kind " << int(a.kind); }

class ProviderRoundTrip : public ::testing::TestWithParam<Algorithm>
{
protected:
    void SetUp() override
    {
        cp = OpenLocal(dir, GetParam().kind, {QString::fromLatin1(GetParam().key)});
        // The text is 36 bytes in UTF-8, repeated to 10800, and the Cyrillic file name puts
        // non-ASCII paths through the library and the openssl command.
        data = dir.write(QStringLiteral("данные.xml"), QByteArray("<doc>Поручение № 1</doc>\n").repeated(300));
        // PEM files can simply be joined, and openssl reads every certificate in the result, so
        // one bundle serves all the algorithms.
        caFile = dir.write(QStringLiteral("ca.pem"), ReadAll(pki.cert(QStringLiteral("root2001"))) +
                                                         ReadAll(pki.cert(QStringLiteral("ca2012"))) +
                                                         ReadAll(pki.cert(QStringLiteral("rsaca"))));
    }

    QString key() const { return QString::fromLatin1(GetParam().key); }

    const TestPki& pki = TestPki::instance();
    // Must stay declared before `cp`: members are destroyed in reverse order, so the session
    // closes while the directory still exists.
    TempDir dir;
    std::unique_ptr<TRovuriroCryptoProvider> cp;
    QString data;
    QString caFile;
};

TEST_P(ProviderRoundTrip, DetachedSignatureChecksHereAndWithOpenssl)
{
    const QString sgn = dir.file(QStringLiteral("данные.SGN"));
    // The first flag after the paths makes the signature detached, so the data file has to be
    // supplied again for every check.
    cp->SignFile(true, data, sgn, true, QString(), true, false);

    std::unique_ptr<TRovuriroSignatures> signatures;
    // With the last argument false the third argument is the signed data to read; with true it is
    // where the content taken from the signature is written.
    EXPECT_TRUE(cp->VerifyFile(signatures, sgn, data, false));
    ASSERT_EQ(signatures->Count(), 1);
    const TRovuriroSignature* s = signatures->SignatureAt(0);
    EXPECT_EQ(s->Status(), 0u) << s->StatusStr().toStdString();
    ASSERT_NE(s->Certificate(), nullptr);
    EXPECT_EQ(s->Certificate()->Algorithm(), QLatin1String(GetParam().algorithm));
    EXPECT_TRUE(s->Certificate()->Subject().contains(QStringLiteral("CN=Иванов Иван Иванович")));
    // Allows two minutes either way between signing and this check, so a slow run does not fail.
    EXPECT_LE(qAbs(s->SignTime().secsTo(QDateTime::currentDateTime())), 120);

    // `-content` supplies the detached data and `-binary` stops openssl from converting line ends,
    // which would change the digest. `-partial_chain` lets a chain end at any certificate in the
    // bundle, even one that is not self-signed.
    TestPki::openssl({QStringLiteral("cms"), QStringLiteral("-verify"), QStringLiteral("-binary"), QStringLiteral("-inform"),
                      QStringLiteral("DER"), QStringLiteral("-in"), sgn, QStringLiteral("-content"), data,
                      QStringLiteral("-CAfile"), caFile, QStringLiteral("-partial_chain"), QStringLiteral("-out"),
                      dir.file(QStringLiteral("checked"))});
}

TEST_P(ProviderRoundTrip, SignatureOfOpensslChecks)
{
    const QString sgn = dir.file(QStringLiteral("openssl.sgn"));
    // `-nodetach` puts the data inside the signature, so the check below can write it out and
    // compare it with the original.
    TestPki::openssl({QStringLiteral("cms"), QStringLiteral("-sign"), QStringLiteral("-binary"), QStringLiteral("-nodetach"), QStringLiteral("-in"), data,
                      QStringLiteral("-signer"), pki.cert(key()), QStringLiteral("-inkey"), pki.key(key()),
                      QStringLiteral("-outform"), QStringLiteral("DER"), QStringLiteral("-out"), sgn});
    const QString out = dir.file(QStringLiteral("unsigned.xml"));
    std::unique_ptr<TRovuriroSignatures> signatures;
    EXPECT_TRUE(cp->VerifyFile(signatures, sgn, out, true));
    ASSERT_EQ(signatures->Count(), 1);
    EXPECT_EQ(signatures->SignatureAt(0)->Status(), 0u);
    EXPECT_EQ(ReadAll(out), ReadAll(data));
}

TEST_P(ProviderRoundTrip, EnvelopeOpensHereAndWithOpensslNamingTheSender)
{
    TRovuriroCertificates receivers;
    // The recipient is the session's own certificate, so the same session can open the envelope
    // and the sender has to carry the recipient's key identifier.
    receivers.Add(PkiCertificate(*cp, key()));
    const QString cry = dir.file(QStringLiteral("данные.CRY"));
    cp->EncryptFile(true, data, cry, &receivers, false);
    // Guards against a plain copy, which the comparisons after decryption could not tell from real
    // encryption.
    EXPECT_NE(ReadAll(cry), ReadAll(data));

    const QString plain = dir.file(QStringLiteral("plain.xml"));
    TRovuriroCertificatePtr sender;
    cp->DecryptFile(cry, plain, &sender);
    EXPECT_EQ(ReadAll(plain), ReadAll(data));
    ASSERT_NE(sender, nullptr);
    EXPECT_EQ(sender->KeyId(), receivers.CertAt(0)->KeyId());

    const QString byOpenssl = dir.file(QStringLiteral("openssl-plain.xml"));
    // `-recip` picks out the recipient entry that belongs to the private key given with `-inkey`.
    TestPki::openssl({QStringLiteral("cms"), QStringLiteral("-decrypt"), QStringLiteral("-binary"), QStringLiteral("-inform"),
                      QStringLiteral("DER"), QStringLiteral("-in"), cry, QStringLiteral("-inkey"), pki.key(key()),
                      QStringLiteral("-recip"), pki.cert(key()), QStringLiteral("-out"), byOpenssl});
    EXPECT_EQ(ReadAll(byOpenssl), ReadAll(data));
}

TEST_P(ProviderRoundTrip, EnvelopeOfOpensslOpens)
{
    const QString cry = dir.file(QStringLiteral("openssl.cry"));
    TestPki::openssl({QStringLiteral("cms"), QStringLiteral("-encrypt"), QStringLiteral("-binary"),
                      QString::fromLatin1(GetParam().cipher), QStringLiteral("-in"), data, QStringLiteral("-outform"),
                      QStringLiteral("DER"), QStringLiteral("-out"), cry, pki.cert(key())});
    const QString plain = dir.file(QStringLiteral("plain.xml"));
    TRovuriroCertificatePtr sender;
    // An envelope made by openssl names no sender. Decryption must still succeed and leave the
    // pointer null, so callers have to test it before use.
    cp->DecryptFile(cry, plain, &sender);
    EXPECT_EQ(ReadAll(plain), ReadAll(data));
    EXPECT_EQ(sender, nullptr);
}

TEST_P(ProviderRoundTrip, HashOfFileAndMemoryIsTheContextsHash)
{
    QByteArray bytes = ReadAll(data);
    QByteArray expected;
    // The hash follows the session: SHA-256 for RSA, and the 1994 GOST hash for the others, the
    // 2012 key included.
    if (QLatin1String(GetParam().algorithm) == QLatin1String("RSA")) {
        expected = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    } else {
        const QByteArray line = TestPki::openssl({QStringLiteral("dgst"), QStringLiteral("-md_gost94"), QStringLiteral("-r"), data});
        // With `-r` openssl prints the hex digest, a space and the file name, so everything before
        // the first space is the digest: "ab12 *file" gives the bytes AB 12.
        expected = QByteArray::fromHex(line.left(line.indexOf(' ')));
    }
    // The block starts out null, and the hash call supplies the memory. FreeMemBlk must follow
    // each call; it also resets the pointer, so the same block can serve HashMem next.
    TMemBlk hash{0, nullptr};
    cp->HashFile(data, hash);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(hash.data), int(hash.size)), expected);
    cp->FreeMemBlk(hash);
    EXPECT_EQ(hash.data, nullptr);
    cp->HashMem(Blk(bytes), hash);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(hash.data), int(hash.size)), expected);
    cp->FreeMemBlk(hash);
}

TEST_P(ProviderRoundTrip, AttachedSignatureInMemoryGivesBackItsData)
{
    const QString p7 = dir.file(QStringLiteral("signed.p7"));
    cp->SignFile(true, data, p7, false, QString(), true, true);
    QByteArray signedBytes = ReadAll(p7);
    // A null block asks the library to allocate the output, which avoids the size rule for blocks
    // supplied by the caller. The content is compared before FreeMemBlk releases it.
    TMemBlk unsignedBlk{0, nullptr};
    std::unique_ptr<TRovuriroSignatures> signatures;
    EXPECT_TRUE(cp->VerifyMem(signatures, Blk(signedBytes), &unsignedBlk, true));
    ASSERT_EQ(signatures->Count(), 1);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(unsignedBlk.data), int(unsignedBlk.size)), ReadAll(data));
    cp->FreeMemBlk(unsignedBlk);
}

TEST_P(ProviderRoundTrip, DetachedSignatureOfShortDataChecksInMemory)
{
    // The data of a detached signature is usually shorter than the signature.
    QByteArray shortData("123");
    const QString file = dir.write(QStringLiteral("short.txt"), shortData);
    const QString sgn = dir.file(QStringLiteral("short.sgn"));
    cp->SignFile(true, file, sgn, true, QString(), true, false);
    QByteArray signature = ReadAll(sgn);
    // Checks the premise of the test: without a signature longer than its data, the case would not
    // be exercised.
    ASSERT_GT(signature.size(), shortData.size());
    // Here the block is input, because the last argument of VerifyMem is false. Its 3 bytes must
    // not be refused as an output block that is too small.
    TMemBlk dataBlk = Blk(shortData);
    std::unique_ptr<TRovuriroSignatures> signatures;
    EXPECT_TRUE(cp->VerifyMem(signatures, Blk(signature), &dataBlk, false));
    EXPECT_EQ(signatures->Count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Algorithms, ProviderRoundTrip, ::testing::ValuesIn(kAlgorithms),
                         [](const ::testing::TestParamInfo<Algorithm>& info) {
                             // The suffix keeps the names unique: the rows become p2001, p2012,
                             // prsa and p2001Legacy, where the key alone would give p2001 twice.
                             return std::string(info.param.key) + (info.param.kind == pkiLegacy ? "Legacy" : "");
                         });

} // namespace
