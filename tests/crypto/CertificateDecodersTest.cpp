// Certificate decoders: each generation's record layout, and the same
// certificate decoded by the library of either generation.
#include "CryptoTestSupport.h"

#include "core/Clock.h"
#include "core/text/CodePages.h"
#include "crypto/CertificateDecoders.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks the decoders that turn a provider's raw certificate record into fields, first on
// hand-made byte buffers and then on test PKI certificates. The buffer tests take kind, size and
// key offset from one table, so a decoder is held to its generation's exact layout. The
// parameterized tests run the same expectations through the legacy and the current library. The
// last test builds a certificate from a record with no provider behind it.
struct Layout {
    TPkiType kind;
    int size;
    // Byte offset of the pointer to the key identifier. It lies 88 bytes before the end in both
    // layouts: 392 - 304 and 408 - 320.
    int keyIdOffset;
};

const Layout kLayouts[] = {{pkiLegacy, 392, 304}, {pkiRovuriro, 408, 320}, {pkiMicrosoft, 408, 320}};

TEST(CertificateDecoders, KeyIdentifierIsReadAtTheGenerationsOffset)
{
    static const char keyId[] = "0A1B2C";
    for (const Layout& layout : kLayouts) {
        // The rest of the record is zero, so its other pointers are null while the key identifier
        // is read.
        std::vector<char> record(size_t(layout.size), 0);
        const char* pointer = keyId;
        // The record holds the address of the text, not the text itself, so the pointer's own
        // bytes are copied in.
        std::memcpy(record.data() + layout.keyIdOffset, &pointer, sizeof pointer);
        std::unique_ptr<TCertificateDecoder> decoder = CreateDecoder(layout.kind);
        EXPECT_EQ(decoder->GetRecordSize(), layout.size);
        ReadFrom(*decoder, record.data());
        EXPECT_EQ(decoder->GetKeyId(), keyId) << int(layout.kind);
    }
}

TEST(CertificateDecoders, ReadThenWriteReproducesTheRecordByteForByte)
{
    for (const Layout& layout : kLayouts) {
        // Eight spare bytes follow the record to reveal an overrun. The pattern's byte just past
        // the record is 187 for size 392 (392 * 7 + 3 = 2747, modulo 256) and 43 for size 408, so
        // copying one byte too many would change the target's zero.
        std::vector<char> source(size_t(layout.size) + 8), target(size_t(layout.size) + 8, 0);
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = char(i * 7 + 3);
        std::unique_ptr<TCertificateDecoder> decoder = CreateDecoder(layout.kind);
        // Reading and writing return the position just after the record. The pointer fields hold
        // pattern bytes here, so both must copy them without following them.
        EXPECT_EQ(ReadFrom(*decoder, source.data()), source.data() + layout.size);
        EXPECT_EQ(WriteTo(*decoder, target.data()), target.data() + layout.size);
        EXPECT_EQ(std::memcmp(source.data(), target.data(), size_t(layout.size)), 0);
        EXPECT_EQ(target[size_t(layout.size)], 0);
    }
}

TEST(CertificateDecoders, SettersLeaveTheMaskToSetFields)
{
    std::unique_ptr<TCertificateDecoder> decoder = CreateDecoder(pkiLegacy);
    decoder->SetSubject("CN=x");
    // Storing a subject does not mark it as present. A caller that fills a record must set the
    // mask as well.
    EXPECT_EQ(decoder->GetFields(), 0u);
    decoder->SetFields(VCERT_FIELD_SUBJECT);
    EXPECT_EQ(decoder->GetFields(), quint32(VCERT_FIELD_SUBJECT));
    EXPECT_STREQ(decoder->GetSubject(), "CN=x");
}

class DecodedCertificate : public ::testing::TestWithParam<TPkiType>
{
protected:
    TempDir dir;
};

TEST_P(DecodedCertificate, EitherGenerationReadsTheSameCertificate)
{
    auto cp = OpenLocal(dir, GetParam(), {QStringLiteral("p2001")});
    const TRovuriroCertificatePtr cert = PkiCertificate(*cp, QStringLiteral("p2001"));
    EXPECT_EQ(cert->Subject(), QStringLiteral("C=RU, O=ООО Участник, SN=Иванов, GN=Иван Иванович, CN=Иванов Иван Иванович"));
    EXPECT_EQ(cert->Issuer(), QStringLiteral("C=RU, O=Тестовый УЦ, CN=Корневой УЦ ГОСТ 2001"));
    EXPECT_EQ(cert->Algorithm(), QStringLiteral("GOST R 34.10-2001"));
    EXPECT_EQ(AnsiToUnicode(cert->SubjectAltName()->surname), QStringLiteral("Иванов Иван Иванович"));
    EXPECT_EQ(AnsiToUnicode(cert->SubjectAltName()->organization), QStringLiteral("ООО Участник"));
    EXPECT_EQ(cert->KeyId().size(), 40);
    // A certificate from the provider is identified by its hash, unlike the bare record in the
    // last test, which has an issuer and a serial number.
    EXPECT_EQ(cert->CertId().kind, quint32(CERTID_HASH));
    EXPECT_EQ(cert->CertId().first, 20u);
    EXPECT_TRUE(cert->KeyUsage() & (1 << KEYUSAGE_DIGITAL_SIGNATURE));
    EXPECT_EQ(cert->ExtKeyUsageNum(), 2u);
    EXPECT_STREQ(cert->ExtKeyUsage()[1].oid, "1.2.643.6.3.1.1");
    EXPECT_EQ(cert->PolicyNum(), 1u);
    EXPECT_EQ(cert->NotBeforePrivate(), cert->NotBefore());
    EXPECT_FALSE(cert->IsExpired());
    EXPECT_GT(cert->CertEncoded().size, 0u);
    EXPECT_LT(cert->NotBefore(), cert->NotAfter());
}

TEST_P(DecodedCertificate, PrivateKeyPeriodComesFromItsExtension)
{
    auto cp = OpenLocal(dir, GetParam(), {QStringLiteral("p2001")});
    const TRovuriroCertificatePtr cert = PkiCertificate(*cp, QStringLiteral("expiredkey"));
    EXPECT_LT(cert->NotAfterPrivate(), QDateTime::currentDateTime());
    EXPECT_GT(cert->NotAfter(), QDateTime::currentDateTime());
    // The certificate's own period still runs, so the ended private key period alone makes it
    // expired.
    EXPECT_TRUE(cert->IsExpired());
    // One day before the private key's end the same object is valid again: expiry is worked out
    // against the current clock at the call and is not stored at decoding.
    ManualClock clock(cert->NotAfterPrivate().addDays(-1));
    ScopedClock scoped(clock);
    EXPECT_FALSE(cert->IsExpired());
}

INSTANTIATE_TEST_SUITE_P(Generations, DecodedCertificate, ::testing::Values(pkiLegacy, pkiRovuriro),
                         [](const ::testing::TestParamInfo<TPkiType>& info) {
                             // The suffix makes the two runs readable in the test names.
                             return std::string(info.param == pkiLegacy ? "Legacy" : "Current");
                         });

TEST(CertificateRecord, SystemsOwnRecordIsIdentifiedByIssuerAndSerial)
{
    TCertificate record{};
    // The mask names just the two fields filled below; the rest of the record stays zero.
    record.fields = VCERT_FIELD_ISSUER | VCERT_FIELD_SERIAL;
    record.issuer = strdup("CN=CA");
    record.serialNumber = strdup("1F");
    const TRovuriroCertificatePtr cert = TRovuriroCertificate::CreateFromRecord(nullptr, &record);
    EXPECT_EQ(cert->CertId().kind, quint32(CERTID_ISSUER_SERIAL));
    EXPECT_EQ(cert->SerialNumber(), QStringLiteral("1F"));
    // The null provider passed at creation is what the certificate reports back.
    EXPECT_EQ(cert->CryptoProvider(), nullptr);
}

} // namespace
