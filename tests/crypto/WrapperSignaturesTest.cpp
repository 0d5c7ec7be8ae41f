// Signing, checking and moving signatures through the wrapper; the provider's
// version; the last provider failure of the thread.
#include "WrapperTestSupport.h"

#include "core/Clock.h"
#include "crypto/VcertWrapper.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class WrapperSignatures : public WrapperFixture
{
protected:
    void SetUp() override
    {
        AddProfile(QStringLiteral("rovuriro"), QStringLiteral("Основной"), {QStringLiteral("p2001")});
        wrapper.InitializeWithProfile(QStringLiteral("Основной"), false);
        data = dir.write(QStringLiteral("order.xml"), "<order/>");
    }

    TVcertWrapper wrapper;
    QString data;
};

TEST_F(WrapperSignatures, KeepingTheExistingSignatureAddsASecond)
{
    wrapper.SignFile(data, true);
    wrapper.SignFile(data, true);
    const QString sgn = dir.file(QStringLiteral("order.SGN"));
    EXPECT_EQ(wrapper.CheckFileSign(data, sgn), 2);
    EXPECT_EQ(wrapper.LastVerifyResult(0)->Status(), 0u);
    EXPECT_EQ(wrapper.LastVerifyResult(1)->Status(), 0u);
    // No free-name leftovers beside it.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("order-1.SGN"))));
    // Without keeping, the signature file starts anew.
    wrapper.SignFile(data, false);
    EXPECT_EQ(wrapper.CheckFileSign(data), 1);
    EXPECT_EQ(wrapper.SignCount(), 1);
}

TEST_F(WrapperSignatures, CheckWithoutSignatureNameChecksTheSgnBesideTheFile)
{
    wrapper.SignFile(data, false, dir.file(QStringLiteral("other.sig")));
    // Only "order.SGN" is looked at: it does not exist yet.
    const RaisedError missing = RovuriroErrorOf([&] { wrapper.CheckFileSign(data); });
    EXPECT_EQ(missing.source, QStringLiteral("VCERT_VerifyFile"));
    // The failure's text is the thread's last provider error, until a call succeeds.
    EXPECT_EQ(LastCryptoErrorText(), missing.message);
    EXPECT_FALSE(missing.message.isEmpty());
    QFile::copy(dir.file(QStringLiteral("other.sig")), dir.file(QStringLiteral("order.SGN")));
    EXPECT_EQ(wrapper.CheckFileSign(data), 1);
    wrapper.SignFile(data);
    EXPECT_EQ(LastCryptoErrorText(), QString());
}

TEST_F(WrapperSignatures, AttachedSignaturesInPlaceDetachedAndAttachedAgain)
{
    EXPECT_EQ(wrapper.GetFileAttachedSignCount(data), 0);
    EXPECT_FALSE(wrapper.FileHasAttachedSign(data));
    wrapper.SignFileAttached(data);
    EXPECT_TRUE(wrapper.FileHasAttachedSign(data));
    EXPECT_EQ(wrapper.CheckFileSignAttached(data), 1);

    wrapper.DetachFileSign(data);
    EXPECT_EQ(ReadAll(data), QByteArray("<order/>"));
    EXPECT_EQ(wrapper.CheckFileSign(data), 1);
    EXPECT_EQ(wrapper.LastVerifyResult(0)->Status(), 0u);

    const QString joined = dir.file(QStringLiteral("joined.p7s"));
    wrapper.AttachFileSign(data, QString(), joined);
    EXPECT_EQ(wrapper.CheckFileSignAttached(joined), 1);
    wrapper.AttachFileSign(data);
    EXPECT_EQ(wrapper.GetFileAttachedSignCount(data), 1);
    EXPECT_THROW(wrapper.SignFileAttached(QString()), EAssertionFailed);
}

TEST_F(WrapperSignatures, MemorySignatureAndHashes)
{
    wrapper.SignFile(data);
    QByteArray bytes = ReadAll(data), signature = ReadAll(dir.file(QStringLiteral("order.SGN")));
    EXPECT_EQ(wrapper.CheckMemSign(Blk(bytes), Blk(signature)), 1);
    EXPECT_EQ(wrapper.LastVerifyResult(0)->Status(), 0u);
    QByteArray changed("<order x='1'/>");
    EXPECT_EQ(wrapper.CheckMemSign(Blk(changed), Blk(signature)), 1);
    EXPECT_NE(wrapper.LastVerifyResult(0)->Status(), 0u);

    const QByteArray hash = wrapper.GetFileHash(data);
    EXPECT_EQ(hash.size(), 32);
    std::unique_ptr<QBuffer> stream;
    wrapper.GetMemHashStream(QStringLiteral("<order/>"), stream);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->pos(), 0);
    EXPECT_EQ(stream->data(), hash);
}

TEST_F(WrapperSignatures, OwnStoreCertificatesAndTheValidityRule)
{
    std::unique_ptr<TRovuriroCertificates> all;
    wrapper.GetAllCertList(all);
    ASSERT_TRUE(all);
    EXPECT_GT(all->Count(), 0);
    const TRovuriroCertificatePtr own = PkiCertificate(*wrapper.Api().Default(), QStringLiteral("p2001"));
    EXPECT_TRUE(wrapper.CertAndPrivateKeyNotExpired(own.get()));
    EXPECT_TRUE(wrapper.IntendedForEncipherment(own.get()));
    {
        // Both bounds count as inside.
        ManualClock clock(own->NotBeforePrivate());
        ScopedClock installed(clock);
        EXPECT_TRUE(wrapper.CertAndPrivateKeyNotExpired(own.get()));
        clock.set(own->NotBeforePrivate().addSecs(-1));
        EXPECT_FALSE(wrapper.CertAndPrivateKeyNotExpired(own.get()));
        clock.set(own->NotAfter().addSecs(1));
        EXPECT_FALSE(wrapper.CertAndPrivateKeyNotExpired(own.get()));
    }
    const TRovuriroCertificatePtr keyEnded = PkiCertificate(*wrapper.Api().Default(), QStringLiteral("expiredkey"));
    EXPECT_FALSE(wrapper.CertAndPrivateKeyNotExpired(keyEnded.get()));
    EXPECT_FALSE(wrapper.NeedUpdateRovuriro());
    EXPECT_EQ(wrapper.GetRovuriroVersion(), QStringLiteral("5.2.350.0"));
    wrapper.FreeCertList(all);
    EXPECT_FALSE(all);
}

TEST_F(WrapperSignatures, RevocationListsAndCertificatesAreAdded)
{
    QString message;
    EXPECT_TRUE(wrapper.UpdateCrl(false, message));
    EXPECT_EQ(message, QString());
    EXPECT_TRUE(wrapper.UpdateCrl(true, message));
    try {
        wrapper.AddCRL(pki.crl(QStringLiteral("root2001-old")));
        FAIL() << "an older list was taken";
    } catch (const EVCertError& e) {
        EXPECT_EQ(e.ErrorCode(), quint32(VCERT_E_CRL_OLDER));
    }
    wrapper.AddCertificate(pki.cert(QStringLiteral("expiredkey")));
    EXPECT_THROW(wrapper.AddCertificate(dir.file(QStringLiteral("нет.cer"))), EVCertError);
}

TEST(WrapperProvider, DetachRetriesAWhileTheProviderIsBusy)
{
    SettingsSandbox sandbox;
    TempDir dir;
    FakeProvider fake;
    TVcertWrapper wrapper;
    OpenFakeSession(wrapper);
    ManualClock clock(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    ScopedClock installed(clock);
    QList<QDateTime> pauses;
    wrapper.SetPause([&](int ms) {
        pauses << Clock::now();
        clock.advanceMs(ms);
    });
    const QString signedFile = dir.write(QStringLiteral("doc.p7s"), "signed");
    const QString out = dir.file(QStringLiteral("doc.txt")), sgn = dir.file(QStringLiteral("doc.sig"));

    // Busy three times, then done.
    fake.setResultTimes("VCERT_DetachSignFile", VCERT_E_FILE_BUSY, 3);
    wrapper.DetachFileSign(signedFile, sgn, out);
    EXPECT_EQ(fake.calls("VCERT_DetachSignFile"), 4);
    EXPECT_EQ(pauses.size(), 3);
    EXPECT_EQ(ReadAll(out), QByteArray("data"));

    // Busy for good: ten more tries, 100 ms apart, then the last result.
    pauses.clear();
    const QDateTime start = clock.now();
    fake.setResult("VCERT_DetachSignFile", VCERT_E_FILE_BUSY);
    try {
        wrapper.DetachFileSign(signedFile, sgn, out);
        FAIL() << "no failure";
    } catch (const EVCertError& e) {
        EXPECT_EQ(e.ErrorCode(), quint32(VCERT_E_FILE_BUSY));
        EXPECT_EQ(e.message(), QStringLiteral("fake error E070008C"));
    }
    EXPECT_EQ(fake.calls("VCERT_DetachSignFile"), 4 + 11);
    ASSERT_EQ(pauses.size(), 10);
    for (int i = 0; i < pauses.size(); ++i)
        EXPECT_EQ(start.msecsTo(pauses[i]), 100 * i);
    EXPECT_EQ(LastCryptoErrorText(), QStringLiteral("fake error E070008C"));
    // Another failure: not busy, no retry.
    fake.setResult("VCERT_DetachSignFile", VCERT_E_NO_SIGNATURES);
    EXPECT_THROW(wrapper.DetachFileSign(signedFile, sgn, out), EVCertError);
    EXPECT_EQ(fake.calls("VCERT_DetachSignFile"), 16);
}

struct VersionCase {
    quint16 major, minor, release;
    bool needsUpdate;
};

class WrapperProviderVersion : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P(WrapperProviderVersion, OlderThan5Release347NeedsAnUpdate)
{
    const VersionCase& c = GetParam();
    SettingsSandbox sandbox;
    FakeProvider fake;
    fake.setVersion(c.major, c.minor, c.release, 7);
    TVcertWrapper wrapper;
    wrapper.SetProviderLibraryFile(QStringLiteral(FAKE_PROVIDER_PATH));
    EXPECT_EQ(wrapper.NeedUpdateRovuriro(), c.needsUpdate);
    EXPECT_EQ(wrapper.GetRovuriroVersion(), QStringLiteral("%1.%2.%3.7").arg(c.major).arg(c.minor).arg(c.release));
}

INSTANTIATE_TEST_SUITE_P(Bounds, WrapperProviderVersion,
                         ::testing::Values(VersionCase{4, 99, 999, true}, VersionCase{5, 0, 0, true},
                                           VersionCase{5, 9, 346, true}, VersionCase{5, 0, 347, false},
                                           VersionCase{5, 0, 348, false}, VersionCase{6, 0, 0, false}));

TEST(WrapperProvider, ProgramOfTheDirectoryIsFoundThroughTheLocalMachineSettings)
{
    SettingsSandbox sandbox;
    TempDir dir;
    TVcertWrapper wrapper;
    EXPECT_FALSE(wrapper.MCSFound());
    const QString key = QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\mcs.exe");
    SetRegistryValue(key, QString(), dir.file(QStringLiteral("mcs")), true);
    EXPECT_FALSE(wrapper.MCSFound());
    const QString marker = dir.file(QStringLiteral("started"));
    const QString program = dir.write(QStringLiteral("mcs"), "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(wrapper.MCSFound());
    wrapper.FireMCS();
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(marker) && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(marker));
}

} // namespace

namespace {

// A personal store that keeps its key under a password.
class ProtectedKey : public WrapperFixture
{
};

TEST_F(ProtectedKey, TheSessionSignsAndDecryptsOnlyOnceGivenThePassword)
{
    AddProtectedCryptoProfile(dir, QStringLiteral("Защищённый"), QStringLiteral("p2001"), QStringLiteral("ключ-1"));
    const QByteArray pse = ReadAll(dir.file(QStringLiteral("Защищённый.pse")));
    EXPECT_TRUE(pse.contains("-----BEGIN ENCRYPTED PRIVATE KEY-----"));
    EXPECT_FALSE(pse.contains("-----BEGIN PRIVATE KEY-----"));
    TVcertWrapper wrapper;
    wrapper.InitializeWithProfile(QStringLiteral("Защищённый"), false);
    const QString data = dir.write(QStringLiteral("order.xml"), "<order/>");
    const QString encrypted = dir.file(QStringLiteral("order.CRY"));
    const QString decrypted = dir.file(QStringLiteral("out.xml"));
    // Encrypting for the owner needs no private key.
    wrapper.ContainerEncryptFile(wrapper.OwnSubject(), data, encrypted);

    EXPECT_EQ(RovuriroCodeOf([&] { wrapper.SignFile(data); }), quint32(VCERT_E_KEY_LOCKED));
    EXPECT_EQ(wrapper.DecryptFile(encrypted, decrypted), quint32(VCERT_E_KEY_LOCKED));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("order.SGN"))));
    EXPECT_EQ(RovuriroCodeOf([&] { wrapper.UnlockOwnKey(QStringLiteral("не тот")); }), quint32(VCERT_E_WRONG_KEY_PASSWORD));

    wrapper.UnlockOwnKey(QStringLiteral("ключ-1"));

    wrapper.SignFile(data);
    ASSERT_EQ(wrapper.CheckFileSign(data), 1);
    EXPECT_EQ(wrapper.LastVerifyResult(0)->Status(), 0u);
    EXPECT_EQ(wrapper.DecryptFile(encrypted, decrypted), 0u);
    EXPECT_EQ(ReadAll(decrypted), QByteArray("<order/>"));
    // A new session starts with the key closed again.
    wrapper.Done();
    wrapper.InitializeWithProfile(QStringLiteral("Защищённый"), false);
    EXPECT_EQ(RovuriroCodeOf([&] { wrapper.SignFile(data); }), quint32(VCERT_E_KEY_LOCKED));
}

} // namespace
