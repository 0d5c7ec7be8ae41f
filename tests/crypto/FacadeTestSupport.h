#pragma once

// What the tests of the crypto facade share: a fresh database made by the
// real chain, the real provider with crypto profiles made by the store
// program in a settings store of the test's own, a recording message and
// progress service and the recording fake of the facade's windows.

#include "../documents/DocumentsTestSupport.h"
#include "FakeCryptoWindows.h"
#include "WrapperTestSupport.h"

#include "core/MsgDialogs.h"
#include "core/ProgressService.h"
#include "crypto/CryptoManager.h"

#include <QStringList>

class CryptoFacadeTest : public DocumentsTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    TCryptoManager& Facade() { return TCryptoManager::Instance(); }

    // Records a rovuriro profile of the keys (certificates and lists of its
    // local store as given, the full store when none) and makes it the one
    // proposed first.
    void UseProfile(const QString& name, const QStringList& keys, const QStringList& storeCerts = {},
                    const QStringList& storeCrls = {});
    // Sessions on a crypto server that does not answer.
    void UseUnreachableCryptoServer();
    // The revocation-list mode the next initialisation reads.
    void SetCrlMode(const QString& value);
    // The subject of a test PKI certificate as the provider writes it.
    QString Subject(const QString& name);
    // Its serial number as the provider writes it.
    static QString Serial(const QString& name);
    // The DER bytes of a test PKI certificate or revocation list.
    static QByteArray CertificateDer(const QString& name);
    static QByteArray CrlDer(const QString& name);
    // The bytes zipped as one entry, as bodies are stored.
    static QByteArray Zipped(const QByteArray& bytes);
    // A row of table certificates; key_id is the serial number, file the zipped body.
    void AddCertificateRow(const QString& personCode, const QString& keyId, const QString& subject,
                           const QByteArray& body, const QString& effectiveDate, bool privateKeyValidNow,
                           const QString& algorithm = QStringLiteral("GOST"));
    void AddCrlRow(int id, const QByteArray& body, const QString& algorithm = QStringLiteral("GOST"));
    void AddSigKey(const QString& personCode, const QString& keyId);

    // The texts of the messages shown (of one kind when given).
    QStringList Texts() const;
    QStringList Texts(TMessageKind kind) const;
    // The program log so far.
    QString LogText() const;

    SettingsSandbox sandbox;
    RecordingMessageService messages;
    ScopedMessageService installedMessages{messages};
    RecordingProgressService progress;
    TFakeCryptoWindows windows;
    TempDir keys; // personal and local stores
    TempDir temp; // the program's temporary folder
    TempDir work; // the files signed and checked
    const TestPki& pki = TestPki::instance();

private:
    IProgressService* m_previousProgress = nullptr;
};

// The same with the participant's 2001 key as the crypto profile "own".
class CryptoFacadeOwnKeyTest : public CryptoFacadeTest
{
protected:
    void SetUp() override
    {
        CryptoFacadeTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        UseProfile(QStringLiteral("own"), {QStringLiteral("p2001")});
    }
};
