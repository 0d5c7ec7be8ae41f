/*
 * Checks how an outgoing SOAP envelope gets its XML signature. The fixture swaps the transport's
 * hash and signing callbacks for fakes that store their input. Each test passes an envelope to
 * BuildSoapRequest, then compares what the callbacks received with what the finished envelope
 * contains. Control runs from the canonical Body to the hash callback, from there as a base64
 * digest into SignedInfo, and from SignedInfo to the signing callback. A separate test uses real
 * digests as callbacks and compares whole envelopes with files kept on disk.
 */
#include "ExchangeTestSupport.h"
#include "ErrorOf.h"

#include "exchange/web/KVBHTTPRIO.h"
#include "exchange/web/SoapEnvelope.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

// A transport whose hash and signature are fakes that show what they were given.
class SignedRequest : public ::testing::Test
{
protected:
    SignedRequest()
    {
        // The number in the answer is the count of hash calls so far, taken after the input is
        // stored, so the first call yields "hash of 1". A test can therefore tell which call
        // produced the digest it finds in SignedInfo.
        soap.OnDoHash = [this](const QByteArray& bytes) {
            hashed << bytes;
            return QByteArray("hash of ") + QByteArray::number(hashed.size());
        };
        // Seventy bytes become 96 base64 characters, longer than the 64 or 76 at which common
        // encoders break a line. A wrapped SignatureValue would thus fail the search for the
        // unbroken text.
        soap.OnDoSign = [this](const QByteArray& text, QByteArray& signature) {
            signedTexts << text;
            signature = QByteArray(70, 's');
        };
    }
    QByteArray Build(const QByteArray& envelope) { return soap.BuildSoapRequest(envelope); }

    TSoap soap;
    QList<QByteArray> hashed;
    QList<QByteArray> signedTexts;
};

const QByteArray Env_SoapRequestTest = "http://schemas.xmlsoap.org/soap/envelope/";

TEST_F(SignedRequest, SignsTheBodyUnderTheSecurityHeader)
{
    QList<TSoapAttachment> attachments;
    const QByteArray envelope = WriteRequestEnvelope(
        {"GetOrderState", {{"PersonCode", QStringLiteral("MC1"), false, {}}, {"RegNo", QStringLiteral("Р-1"), false, {}}}},
        attachments);
    const QByteArray out = Build(envelope);

    // The Body is hashed in the transport's canonical form, with its id and both declarations.
    ASSERT_EQ(hashed.size(), 1);
    // The canonical Body holds the Cyrillic letter of RegNo as plain UTF-8. Both sides become
    // std::string so that a mismatch is printed as readable text.
    EXPECT_EQ(hashed[0].toStdString(), ("<SOAP-ENV:Body xmlns:SOAP-ENV=\"" + Env_SoapRequestTest +
                             "\" xmlns:wsu=\"http://docs.oasis-open.org/wss/2004/01/"
                             "oasis-200401-wss-wssecurity-utility-1.0.xsd\" wsu:Id=\"KVBRequest\"><NS1:GetOrderState "
                             "xmlns:NS1=\"urn:zelt:depository:webservice\"><PersonCode>MC1</PersonCode><RegNo>Р-1</"
                             "RegNo></NS1:GetOrderState></SOAP-ENV:Body>").toStdString());
    // The SignedInfo is signed, carrying the digest's base64 on one line.
    ASSERT_EQ(signedTexts.size(), 1);
    const QByteArray digest = QByteArray("hash of 1").toBase64();
    // The prefix is compared byte for byte because these bytes are the signed text. Even a
    // self-closing tag in place of a start and end pair would change the signature.
    EXPECT_TRUE(signedTexts[0].startsWith("<ds:SignedInfo xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\">"
                                          "<ds:CanonicalizationMethod Algorithm=\"http://www.w3.org/2001/10/"
                                          "xml-exc-c14n#\"></ds:CanonicalizationMethod><ds:SignatureMethod "
                                          "Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#gostr34102001-"
                                          "gostr3411\"></ds:SignatureMethod><ds:Reference URI=\"#KVBRequest\">"))
        << signedTexts[0].constData();
    EXPECT_TRUE(signedTexts[0].contains("<ds:DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#gostr3411\">"
                                        "</ds:DigestMethod><ds:DigestValue>" + digest + "</ds:DigestValue>"));
    // The header: Security first, the signature value in base64 on one line.
    const qsizetype header = out.indexOf("<SOAP-ENV:Header><wsse:Security xmlns:wsse=\"http://docs.oasis-open.org/wss/"
                                         "2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd\"><ds:Signature");
    EXPECT_GE(header, 0) << out.constData();
    // A missing Body would give -1 here, and since the header position was just required to be at
    // least 0, that fails too.
    EXPECT_LT(header, out.indexOf("<SOAP-ENV:Body"));
    EXPECT_TRUE(out.contains("<ds:SignatureValue>" + QByteArray(70, 's').toBase64() + "</ds:SignatureValue>"));
    EXPECT_TRUE(out.contains("wsu:Id=\"KVBRequest\""));
}

TEST_F(SignedRequest, KeepsTheEntriesOfAnExistingHeaderAfterTheSecurityElement)
{
    const QByteArray out = Build("<s:Envelope xmlns:s=\"" + Env_SoapRequestTest +
                                 "\"><s:Header><t:Trace xmlns:t=\"urn:t\">1</t:Trace></s:Header><s:Body><x/></s:Body>"
                                 "</s:Envelope>");
    // Security must be found, and Trace must lie behind it, which also proves that Trace was kept:
    // a lost entry would give -1.
    const qsizetype security = out.indexOf("<wsse:Security");
    const qsizetype trace = out.indexOf("<t:Trace");
    ASSERT_GE(security, 0);
    EXPECT_GT(trace, security);
    // One Header start tag shows that Security went into the Header already there and that no
    // second one was written beside it. The prefix "s" is read from the envelope, so callers are
    // not bound to SOAP-ENV.
    EXPECT_EQ(out.count("<s:Header>"), 1);
    EXPECT_EQ(soap.EnvNameSpace(), "s");
}

TEST_F(SignedRequest, RefusesWhatItCannotSign)
{
    struct Case {
        const char* what;
        QByteArray envelope;
        const char* error;
    };
    // Each envelope breaks one condition: the first uses a default namespace and so has no prefix,
    // the second has a root with another name, and the third has a proper root but no Body to
    // refer to.
    const Case cases[] = {
        {"no prefix", "<Envelope xmlns=\"" + Env_SoapRequestTest + "\"><Body><x/></Body></Envelope>", "no namespace prefix"},
        {"no Envelope", "<s:Env xmlns:s=\"" + Env_SoapRequestTest + "\"><s:Body/></s:Env>", "no Envelope element"},
        {"no Body to sign", "<s:Envelope xmlns:s=\"" + Env_SoapRequestTest + "\"><s:Other/></s:Envelope>", "signed element is missing"},
    };
    for (const Case& c : cases) {
        // The fixture's lists live through the whole loop. Without clearing them, texts left by
        // one case would be counted against the next.
        hashed.clear();
        signedTexts.clear();
        const QString error = ErrorOf<EAssertionFailed>([&] { Build(c.envelope); });
        EXPECT_TRUE(error.contains(QLatin1String(c.error))) << c.what << ": " << error.toStdString();
        // The message carries the source file name, so renaming KVBHTTPRIO.cpp means changing this
        // expectation as well.
        EXPECT_TRUE(error.contains(QLatin1String("KVBHTTPRIO.cpp, line"))) << c.what;
        EXPECT_TRUE(signedTexts.isEmpty()) << c.what;
    }
}

TEST_F(SignedRequest, WithoutASigningCallbackFailsWithItsText)
{
    // The hash callback stays in place, so the failure comes from the missing signer alone.
    soap.OnDoSign = nullptr;
    const QString error = ErrorOf<Exception>([&] {
        Build("<s:Envelope xmlns:s=\"" + Env_SoapRequestTest + "\"><s:Body><x/></s:Body></s:Envelope>");
    });
    EXPECT_EQ(error, QStringLiteral("Crypto not initialized"));
}

// The program's requests whose Body holds no character that the canonical
// form escapes, signed with a hash and a signature that are digests of what
// they were given: the whole envelope, and so the canonical Body and
// SignedInfo it covers, is kept byte for byte as the fixture has it.
TEST(SignedRequestBytes, RequestsWithoutEscapedCharactersKeepTheirBytes)
{
    struct Case {
        const char* fixture;
        TSoapCall call;
    };
    // The third member of a parameter marks a binary value, taken from the fourth, as with
    // PackageBody. Quotes, tab and line feed in KvbCode belong here because canonical XML escapes
    // them in attributes but leaves them as they are in element text.
    const Case cases[] = {
        {"GetOrderState",
         {"GetOrderState",
          {{"PersonCode", QStringLiteral("MC0000100000"), false, {}},
           {"DepositCode", QStringLiteral("Р-17"), false, {}},
           {"RegNo", QString(), false, {}}}}},
        {"PutPackageExt",
         {"PutPackageExt",
          {{"PersonCode", QStringLiteral("MC0000100000"), false, {}},
           {"PackageFileName", QStringLiteral("пакет 1.zip"), false, {}},
           {"PackageBody", QString(), true, QByteArray("the package")}}}},
        {"GetDepoClients",
         {"GetDepoClients",
          {{"PersonCode", QStringLiteral("MC1"), false, {}},
           {"KvbCode", QStringLiteral("Ко \"Альфа\"\tи 'Бета'\nвторая строка"), false, {}},
           {"PageNum", QStringLiteral("4"), false, {}}}}},
    };
    const QString folder = QStringLiteral(ZELT_FIXTURES_DIR "/soap-requests/");
    for (const Case& c : cases) {
        TSoap soap;
        soap.OnDoHash = [](const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); };
        soap.OnDoSign = [](const QByteArray& text, QByteArray& signature) {
            signature = QCryptographicHash::hash(text, QCryptographicHash::Sha512);
        };
        QList<TSoapAttachment> attachments;
        const QByteArray out = soap.BuildSoapRequest(WriteRequestEnvelope(c.call, attachments));
        const QByteArray kept = ReadFile(folder + QLatin1String(c.fixture) + QStringLiteral(".xml"));
        // Stops with the fixture's name when its file gave no bytes, before the comparison prints
        // a whole envelope as a difference.
        ASSERT_FALSE(kept.isEmpty()) << c.fixture;
        EXPECT_EQ(out.toStdString(), kept.toStdString()) << c.fixture;
    }
}

} // namespace
