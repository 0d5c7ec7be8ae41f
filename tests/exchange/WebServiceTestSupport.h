#pragma once

// What the web service's tests share: the tests' SOAP peer (scripts/soappeer)
// and a fixture on the crypto facade tests' one with the web channel set and
// a session of the peer's own.

#include "../crypto/FacadeTestSupport.h"

#include "core/settings/ParamStores.h"

#include <QFile>
#include <QMap>
#include <QStringList>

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

// The peer, or the test is skipped (failed under ./test, which always starts one).
void RequireSoapPeer(std::optional<SoapPeer>& peer);
// Points the web channel at a new session of the peer (the channel "web",
// WS_URL, the peer's CA trusted); answers the session.
QString UseSoapSession(const SoapPeer& peer);
// Frees the thread's client and trusts the system's CAs again.
void LeaveSoapSession();

// The two ways the service fails a channel: out of reach, which the channel
// tries three times, and a fault of its own, tried once.
struct TServiceFailure {
    const char* name;
    bool unreachable;
    int attempts;
};
inline constexpr TServiceFailure kServiceFailures[] = {{"unreachable", true, 3}, {"fault", false, 1}};

// A fixture on Base with the web channel on a session of the peer of its own.
template <class Base>
class WithSoapSession : public Base
{
protected:
    void SetUp() override
    {
        RequireSoapPeer(peer);
        if (!peer)
            return;
        Base::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        session = UseSoapSession(*peer);
    }
    void TearDown() override
    {
        LeaveSoapSession();
        Base::TearDown();
    }

    // Makes the service fail so: WS_URL on a closed port, or the peer's session
    // answering the operation with a fault.
    void FailService(const TServiceFailure& failure, const QByteArray& operation)
    {
        if (failure.unreachable) {
            ParamStore()->SetPBNS(QStringLiteral("WS_URL"), QStringLiteral("https://127.0.0.1:1/s/") + session);
            return;
        }
        ParamStore()->SetPBNS(QStringLiteral("WS_URL"), peer->url + QStringLiteral("/s/") + session);
        peer->control(session, {{QStringLiteral("faultOn"), operation}, {QStringLiteral("fault"), "info"}});
    }

    std::optional<SoapPeer> peer;
    QString session;
};

// The facade tests' fixture with the participant's 2001 key as the crypto
// profile "own" (its local store trusts the test PKI and holds the
// depository's certificates), dep1 as the depository's key, the
// participant's code, the channel "web" and WS_URL on a session of the peer
// of its own.
class WebServiceTest : public CryptoFacadeOwnKeyTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    static const QString OwnCode;
    std::optional<SoapPeer> peer;
    QString session;
};
