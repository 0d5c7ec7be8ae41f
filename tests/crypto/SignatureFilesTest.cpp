// Signature files: signatures accumulate in one file, and the attached and
// detached forms turn into each other.
#include "CryptoTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Signs one file with two providers of different kinds and follows the signatures as they are
// added to, split from and joined with the data. The tests chain calls through files, the output
// of one step being the input of the next. Checking is done by the participant, so a file signed
// by both shows that it accepts the depository's signature too. Splitting, joining and counting go
// through the raw API, which takes paths as UTF-8 bytes and answers 0 on success.
class SignatureFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        participant = OpenLocal(dir, pkiRovuriro, {QStringLiteral("p2001")});
        depository = OpenLocal(dir, pkiMicrosoft, {QStringLiteral("p2012")});
        data = dir.write(QStringLiteral("order.xml"), "<order>Перевод ценных бумаг</order>");
    }

    // Answers the number of signatures only if all of them are valid, otherwise -1. With two
    // signatures and one bad, valid is 1 and Count is 2, so the answer is -1 and cannot be taken
    // for a file with one good signature.
    int validSignatures(const QString& signedFile, const QString& dataFile)
    {
        std::unique_ptr<TRovuriroSignatures> signatures;
        // With false as the last argument dataFile is the signed data, or empty when the signature
        // carries it. Tests that pass true have the content written to that path instead.
        participant->VerifyFile(signatures, signedFile, dataFile, false);
        int valid = 0;
        for (int i = 0; i < signatures->Count(); ++i)
            valid += signatures->SignatureAt(i)->Status() == 0 ? 1 : 0;
        return signatures->Count() == valid ? valid : -1;
    }

    TempDir dir;
    std::unique_ptr<TRovuriroCryptoProvider> participant, depository;
    QString data;
};

TEST_F(SignatureFiles, AddingToADetachedSignatureKeepsBoth)
{
    const QString sgn = dir.file(QStringLiteral("order.SGN")), sgn2 = dir.file(QStringLiteral("order.SGN2"));
    participant->SignFile(true, data, sgn, true, QString(), true, false);
    // The earlier signature file is the fifth argument and the result goes to a new path, so sgn
    // itself must still hold one signature afterwards.
    depository->SignFile(true, data, sgn2, true, sgn, true, true);
    EXPECT_EQ(validSignatures(sgn2, data), 2);
    EXPECT_EQ(validSignatures(sgn, data), 1);
}

TEST_F(SignatureFiles, AddingToAnAttachedSignatureKeepsBothAndTheData)
{
    const QString p7 = dir.file(QStringLiteral("order.p7")), p7twice = dir.file(QStringLiteral("order2.p7"));
    participant->SignFile(true, data, p7, false, QString(), true, false);
    // The attached file is both the input and the source of the earlier signature; the data
    // travels inside it and is not named separately.
    depository->SignFile(false, p7, p7twice, false, p7, true, false);
    EXPECT_EQ(validSignatures(p7twice, QString()), 2);

    const QString out = dir.file(QStringLiteral("out.xml"));
    std::unique_ptr<TRovuriroSignatures> signatures;
    EXPECT_TRUE(participant->VerifyFile(signatures, p7twice, out, true));
    // Equal bytes show that the second signing kept the original content and did not wrap the
    // first signed file as new data.
    EXPECT_EQ(ReadAll(out), ReadAll(data));
}

TEST_F(SignatureFiles, DetachedAndAttachedFormsRoundTrip)
{
    const QString p7 = dir.file(QStringLiteral("order.p7"));
    participant->SignFile(true, data, p7, false, QString(), true, false);
    const QByteArray p7Name = p7.toUtf8(), dataOut = dir.file(QStringLiteral("data.xml")).toUtf8(),
                     sgnOut = dir.file(QStringLiteral("data.SGN")).toUtf8(),
                     joined = dir.file(QStringLiteral("joined.p7")).toUtf8();
    TVCERTApi& api = participant->Api();
    ASSERT_EQ(api.VCERT_DetachSignFile(participant->Context(), p7Name, dataOut, sgnOut), 0u);
    EXPECT_EQ(ReadAll(QString::fromUtf8(dataOut)), ReadAll(data));
    // The signature is checked against the extracted data, not the original, so the two outputs
    // must fit each other.
    EXPECT_EQ(validSignatures(QString::fromUtf8(sgnOut), QString::fromUtf8(dataOut)), 1);

    ASSERT_EQ(api.VCERT_AttachSignFile(participant->Context(), dataOut, sgnOut, joined), 0u);
    EXPECT_EQ(validSignatures(QString::fromUtf8(joined), QString()), 1);
    const QString out = dir.file(QStringLiteral("out.xml"));
    std::unique_ptr<TRovuriroSignatures> signatures;
    participant->VerifyFile(signatures, QString::fromUtf8(joined), out, true);
    EXPECT_EQ(ReadAll(out), ReadAll(data));
}

TEST_F(SignatureFiles, SignedInfoCountsTheSignaturesOfAFile)
{
    const QString sgn = dir.file(QStringLiteral("order.SGN")), sgn2 = dir.file(QStringLiteral("order.SGN2"));
    participant->SignFile(true, data, sgn, true, QString(), true, false);
    depository->SignFile(true, data, sgn2, true, sgn, false, false);
    TVCERTApi& api = participant->Api();
    TSignedInfoResult info{0, 0, nullptr};
    ASSERT_EQ(api.VCERT_SignedInfoFile(participant->Context(), sgn2.toUtf8(), &info), 0u);
    EXPECT_EQ(info.count, 2u);
    // kind is a pointer inside the result, so it is read before the result is freed.
    EXPECT_EQ(*info.items[0].kind, quint32(VCERT_SIGNATURE_PKCS7));
    api.VCERT_FreeSignedInfoResult(participant->Context(), &info);
    // A file without signatures answers a code of its own, not success with a count of zero.
    EXPECT_EQ(api.VCERT_SignedInfoFile(participant->Context(), data.toUtf8(), &info), quint32(VCERT_E_NO_SIGNATURES));
}

} // namespace
