// An envelope whose content cipher parameters are not what the cipher takes
// (one byte of a genuine envelope changed) is refused as a bad format before
// it is opened, by either library generation; the genuine one still opens.
#include "CryptoTestSupport.h"
#include "WrapperTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// The content cipher's identifier with the start of its parameters:
// GOST 28147-89 (1.2.643.2.2.21) and a SEQUENCE; AES-256-CBC and an OCTET STRING.
const QByteArray kGostCipher = QByteArray::fromHex("06062a8503020215" "30");
const QByteArray kAesCipher = QByteArray::fromHex("060960864801650304012a" "04");

struct ParameterCase {
    const char* name;
    const char* recipient;
    QByteArray cipher; // where the parameters begin, right after it
    int offset;        // of the byte changed, from the parameters' first byte
    char value;
};

// The envelope with one byte of its content cipher's parameters changed.
QByteArray Changed(QByteArray envelope, const ParameterCase& c)
{
    const qsizetype at = envelope.indexOf(c.cipher);
    if (at < 0 || envelope.indexOf(c.cipher, at + 1) >= 0)
        return QByteArray();
    envelope[at + c.cipher.size() - 1 + c.offset] = c.value;
    return envelope;
}

class EnvelopeParameters : public ::testing::TestWithParam<TPkiType>
{
protected:
    // The data encrypted for the recipient's key by the depository's.
    QString Encrypted(const QString& recipient)
    {
        auto sender = OpenLocal(dir, GetParam(), {QStringLiteral("dep1")});
        TRovuriroCertificates receivers;
        receivers.Add(PkiCertificate(*sender, recipient));
        const QString data = dir.write(QStringLiteral("order.xml"), "<order n=\"1\"/>");
        const QString cry = dir.file(QStringLiteral("order.CRY"));
        sender->EncryptFile(true, data, cry, &receivers, false);
        return cry;
    }

    TempDir dir;
};

TEST_P(EnvelopeParameters, ParametersNotWhatTheCipherTakesAreABadFormat)
{
    const ParameterCase cases[] = {
        // SEQUENCE { iv OCTET STRING, paramSet OBJECT IDENTIFIER }: 30 0f 04 08 <iv> 06 07 <oid>
        {"the GOST parameter set is an OCTET STRING", "p2001", kGostCipher, 12, '\x04'},
        {"the GOST parameter set is an INTEGER", "p2001", kGostCipher, 12, '\x02'},
        {"the GOST IV is an OBJECT IDENTIFIER", "p2001", kGostCipher, 2, '\x06'},
        {"the GOST parameters are a SET", "p2001", kGostCipher, 0, '\x31'},
        {"the AES IV is a UTF8String", "prsa", kAesCipher, 0, '\x0c'},
    };
    for (const ParameterCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString cry = Encrypted(QString::fromLatin1(c.recipient));
        const QByteArray changed = Changed(ReadAll(cry), c);
        ASSERT_FALSE(changed.isEmpty()) << "the content cipher is not where it was looked for";
        dir.write(QStringLiteral("changed.CRY"), changed);

        auto recipient = OpenLocal(dir, GetParam(), {QString::fromLatin1(c.recipient)});
        const QString plain = dir.file(QStringLiteral("plain.xml"));
        QFile::remove(plain);
        const RaisedError error =
            RovuriroErrorOf([&] { recipient->DecryptFile(dir.file(QStringLiteral("changed.CRY")), plain); });
        EXPECT_EQ(error.code, quint32(VCERT_E_BAD_FORMAT)) << error.message.toStdString();
        EXPECT_FALSE(QFile::exists(plain));

        recipient->DecryptFile(cry, plain);
        EXPECT_EQ(ReadAll(plain), QByteArray("<order n=\"1\"/>"));
    }
}

INSTANTIATE_TEST_SUITE_P(Generations, EnvelopeParameters, ::testing::Values(pkiRovuriro, pkiLegacy),
                         [](const ::testing::TestParamInfo<TPkiType>& info) {
                             return std::string(info.param == pkiLegacy ? "Legacy" : "Current");
                         });

} // namespace
