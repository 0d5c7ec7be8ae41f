#pragma once

// What the web service's tests share: the tests' SOAP peer (scripts/soappeer)
// and a fixture with a fresh database, the participant's key as the crypto
// profile, the web channel set and a session of the peer's own.

#include "../documents/DocumentsTestSupport.h"
#include "TempDir.h"

#include "core/MsgDialogs.h"

#include <QMap>
#include <QStringList>

#include <QFile>

#include <optional>

// A file's bytes; empty when it cannot be read.
inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SoapPeer
{
public:
    // The peer; nothing when the environment names none.
    static std::optional<SoapPeer> fromEnvironment();
    // "https://127.0.0.1:<port>"
    QString url;
    // The CA that issued the peer's certificate.
    QString ca;

    // A new session: the service address its calls go to.
    QString newSession(const QString& name) const;
    // Sets how the session answers (names as scripts/soappeer's program takes them).
    void control(const QString& session, const QMap<QString, QByteArray>& settings) const;
    // What the session received, one line per event.
    QStringList record(const QString& session) const;

private:
    QByteArray request(const QString& path, const QByteArray& body, bool post) const;
};

#define ZELT_REQUIRE_SOAP_PEER(peer)                                                              \
    std::optional<SoapPeer> peer = SoapPeer::fromEnvironment();                                  \
    if (!peer) {                                                                                  \
        if (qEnvironmentVariableIntValue("ZELT_TEST_REQUIRE_SOAP") == 1)                          \
            FAIL() << "no SOAP peer: run the suite through ./test";                              \
        GTEST_SKIP() << "no SOAP peer (run the suite through ./test)";                            \
    }

// A fresh database, the settings store and temporary folder of the test's
// own, the participant's 2001 key as the crypto profile "own" (its local store
// trusts the test PKI and holds the depository's certificates), the
// participant's code, the channel "web" and WS_URL on a session of the peer.
class WebServiceTest : public DocumentsTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The log of the program so far.
    QString LogText() const;
    // The texts of the messages shown.
    QStringList Shown() const;

    static const QString OwnCode;
    std::optional<SoapPeer> peer;
    QString session;
    RecordingMessageService messages;
    std::unique_ptr<ScopedMessageService> installedMessages;
    TempDir settings;
    TempDir keys;
    TempDir temp;
    TempDir work;

private:
    QByteArray m_previousConfig;
};

// Records a crypto profile whose personal store holds the keys and whose
// local store is the test PKI's full store, and proposes it first.
void AddOwnProfile(const TempDir& dir, const QString& name, const QStringList& keys);
