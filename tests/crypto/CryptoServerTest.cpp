// Crypto-server sessions: the provider maps the server's address to a store
// folder, and the session signs, encrypts and decrypts only once authorised.
#include "CryptoTestSupport.h"

#include "core/text/CodePages.h"

#include <gtest/gtest.h>

namespace {

const QString kServer = QStringLiteral("10.0.0.7[4400]");

// Members are destroyed in reverse order of declaration, so cp goes before dir, while the folder
// holding the server's store still exists.
class CryptoServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order of the keys matters: the tests take index 0 of the session certificates for
        // p2001 and index 1 for p2012. The password given here is the one authorize has to
        // present.
        pki.makeServer(kServer, dir.file(QStringLiteral("server")), {QStringLiteral("p2001"), QStringLiteral("p2012")},
                       QStringLiteral("пароль"));
        // The address list puts a server first that this fixture never sets up, so a session opens
        // only when the provider moves on to the second entry. That entry must be the same string
        // makeServer was given.
        cp = TRovuriroCryptoProvider::CreateRemote(pkiRovuriro, QStringLiteral("10.9.9.9[1],") + kServer, 0, 10,
                                                   QStringLiteral(PROVIDER_PATH));
        data = dir.write(QStringLiteral("order.xml"), "<order/>");
    }

    // Goes through the provider's function table instead of a wrapper method, so a refusal comes
    // back as a plain code and not as an exception. The certificate id is read from cp at the time
    // of the call, so a test chooses its session certificate first.
    quint32 authorize(quint32 function, const QString& password)
    {
        // The block only points into this array, so the array has to be a named local that lives
        // until the call returns.
        QByteArray ansi = UnicodeToAnsi(password);
        TMemBlk blk = Blk(ansi);
        const TCertId id = cp->CertId();
        return cp->Api().VCERT_Authorize(cp->Context(), &id, function, &blk);
    }

    // Gives 0 on success and the error code when signing raises ERovuriroError. A successful call
    // leaves order.SGN in dir, which the verification reads afterwards.
    quint32 signCode()
    {
        return RovuriroCodeOf([&] { cp->SignFile(true, data, dir.file(QStringLiteral("order.SGN")), true, QString(), true, false); });
    }

    TempDir dir;
    const TestPki& pki = TestPki::instance();
    std::unique_ptr<TRovuriroCryptoProvider> cp;
    QString data;
};

TEST_F(CryptoServer, SignsOnlyAfterAuthorisationWithTheRightPassword)
{
    EXPECT_TRUE(cp->CryptoServerMode());
    ASSERT_EQ(cp->SessionCertificates().Count(), 2);
    cp->SetSessionCertificate(cp->SessionCertificates().SharedAt(1));
    EXPECT_EQ(cp->SessionCertificate()->Algorithm(), QStringLiteral("GOST R 34.10-2012"));

    EXPECT_EQ(authorize(CRSRV_FUNC_SIGN, QStringLiteral("не тот")), quint32(VCERT_E_WRONG_PASSWORD));
    // Signing must still be refused after the wrong password: a failed attempt grants nothing.
    EXPECT_EQ(signCode(), quint32(VCERT_E_NOT_AUTHORIZED));
    EXPECT_EQ(authorize(CRSRV_FUNC_SIGN, QStringLiteral("пароль")), 0u);
    EXPECT_EQ(signCode(), 0u);

    std::unique_ptr<TRovuriroSignatures> signatures;
    EXPECT_TRUE(cp->VerifyFile(signatures, dir.file(QStringLiteral("order.SGN")), data, false));
    ASSERT_EQ(signatures->Count(), 1);
    EXPECT_EQ(signatures->SignatureAt(0)->Certificate()->Algorithm(), QStringLiteral("GOST R 34.10-2012"));
}

TEST_F(CryptoServer, EncryptsAndDecryptsOnlyTheFunctionsAuthorised)
{
    cp->SetSessionCertificate(cp->SessionCertificates().SharedAt(0));
    TRovuriroCertificates receivers;
    // The session's own certificate is the receiver, so the same session can open the envelope
    // later in the test.
    receivers.Add(cp->SessionCertificates().SharedAt(0));
    const QString cry = dir.file(QStringLiteral("order.CRY")), plain = dir.file(QStringLiteral("plain.xml"));
    EXPECT_EQ(RovuriroCodeOf([&] { cp->EncryptFile(true, data, cry, &receivers, false); }), quint32(VCERT_E_NOT_AUTHORIZED));
    ASSERT_EQ(authorize(CRSRV_FUNC_ENCRYPT, QStringLiteral("пароль")), 0u);
    cp->EncryptFile(true, data, cry, &receivers, false);
    // The right to encrypt, granted just above, does not cover decryption; each of the two
    // functions needs its own authorisation.
    EXPECT_EQ(RovuriroCodeOf([&] { cp->DecryptFile(cry, plain); }), quint32(VCERT_E_NOT_AUTHORIZED));
    ASSERT_EQ(authorize(CRSRV_FUNC_DECRYPT, QStringLiteral("пароль")), 0u);
    cp->DecryptFile(cry, plain);
    EXPECT_EQ(ReadAll(plain), ReadAll(data));
}

TEST_F(CryptoServer, SessionCertificateMustBeOneOfTheSessions)
{
    // The certificate is well formed and decoded by the same provider, but dep1 is not among the
    // server's keys, so only membership in the session list can be the reason for the refusal.
    const TRovuriroCertificatePtr foreign = PkiCertificate(*cp, QStringLiteral("dep1"));
    const RaisedError e = RovuriroErrorOf([&] { cp->SetSessionCertificate(foreign); });
    EXPECT_EQ(e.code, 6u);
    EXPECT_EQ(e.message, QStringLiteral("Указан неверный сертификат сессии криптосервера"));
}

TEST_F(CryptoServer, AliasFindsTheSessionCertificate)
{
    TRovuriroCertificate* byAlias = cp->FindSessionCertificateByAlias(QStringLiteral("p2012"));
    ASSERT_NE(byAlias, nullptr);
    // The pointers are compared, so the lookup has to return the entry of the session list itself
    // and not an equal copy.
    EXPECT_EQ(byAlias, cp->SessionCertificates().CertAt(1));
    // An unknown alias raises an error; it does not come back as a null pointer.
    EXPECT_EQ(RovuriroCodeOf([&] { cp->FindSessionCertificateByAlias(QStringLiteral("nobody")); }),
              quint32(VCERT_E_CERT_NOT_FOUND));
}

TEST(CryptoServerAddress, UnknownServerIsAConnectionError)
{
    // CreateRemote itself raises the error, so a caller never receives a provider without a
    // session.
    EXPECT_EQ(RovuriroCodeOf([] {
                  TRovuriroCryptoProvider::CreateRemote(pkiRovuriro, QStringLiteral("192.0.2.1[4400]"), 0, 10,
                                                        QStringLiteral(PROVIDER_PATH));
              }),
              quint32(VCERT_E_SERVER_UNREACHABLE));
}

} // namespace
