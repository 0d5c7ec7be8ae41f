/*
 * Gives each web service test its own session with a SOAP peer named by the environment. Set-up
 * finds the peer, prepares the crypto fixture, then points the shared parameter store at the new
 * session; service calls, peer settings and the event record all meet through that session's id.
 * Tear-down leaves the session before the crypto fixture goes.
 */
#include "WebServiceTestSupport.h"

#include "core/data/DBLib.h"
#include "crypto/CryptoManager.h"
#include "exchange/web/SoapHTTPRIO.h"
#include "exchange/web/WSUtils.h"

#include <QUuid>

#include <curl/curl.h>

#include <stdexcept>

const QString WebServiceTest::OwnCode = QStringLiteral("MC0000100000");

std::optional<SoapPeer> SoapPeer::fromEnvironment()
{
    const QString url = qEnvironmentVariable("ZELT_TEST_SOAP_URL");
    if (url.isEmpty())
        return std::nullopt;
    SoapPeer peer;
    peer.url = url;
    peer.ca = qEnvironmentVariable("ZELT_TEST_SOAP_CA");
    return peer;
}

QString SoapPeer::newSession(const QString& name) const
{
    // Only an id comes back, such as "Ping-" plus 12 hex digits; callers append it to /s/,
    // /control/ or /record/. The random part keeps repeated runs of one test apart.
    return name + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

namespace {
size_t Append(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
    // libcurl may call this several times for one answer, and aborts the transfer if the count
    // returned differs from the bytes it passed.
    return size * count;
}
} // namespace

QByteArray SoapPeer::request(const QString& path, const QByteArray& body, bool post) const
{
    CURL* curl = curl_easy_init();
    QByteArray answer;
    const QByteArray address = (url + path).toUtf8();
    const QByteArray caFile = ca.toLocal8Bit();
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    if (post) {
        // libcurl keeps this pointer without copying the data, so body must stay alive until the
        // transfer ends.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK)
        throw std::runtime_error(std::string("SOAP peer: ") + curl_easy_strerror(code));
    return answer;
}

void SoapPeer::control(const QString& session, const QMap<QString, QByteArray>& settings) const
{
    QByteArray body;
    // Base64 keeps a line break inside a value from ending its line: fault with the value info
    // goes out as fault64=aW5mbw==.
    for (auto it = settings.begin(); it != settings.end(); ++it)
        body += it.key().toUtf8() + "64=" + it.value().toBase64() + '\n';
    request(QStringLiteral("/control/") + session, body, true);
}

QStringList SoapPeer::record(const QString& session) const
{
    const QString text = QString::fromUtf8(request(QStringLiteral("/record/") + session, QByteArray(), false));
    // Splitting an empty text would give one empty entry instead of no events.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void RequireSoapPeer(std::optional<SoapPeer>& peer)
{
    peer = SoapPeer::fromEnvironment();
    if (!peer) {
        // FAIL and GTEST_SKIP return from this function only, so callers must check peer before
        // going on.
        if (qEnvironmentVariableIntValue("ZELT_TEST_REQUIRE_SOAP") == 1)
            FAIL() << "no SOAP peer: run the suite through ./test";
        GTEST_SKIP() << "no SOAP peer (run the suite through ./test)";
    }
}

QString UseSoapSession(const SoapPeer& peer)
{
    ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("web"));
    const QString session =
        peer.newSession(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ParamStore()->SetPBNS(QStringLiteral("WS_URL"), peer.url + QStringLiteral("/s/") + session);
    THTTPRIO::SetTrustedCertificates(peer.ca);
    return session;
}

void LeaveSoapSession()
{
    FreeThreadWebService();
    THTTPRIO::SetTrustedCertificates(QString());
}

void WebServiceTest::SetUp()
{
    RequireSoapPeer(peer);
    if (!peer)
        return;
    CryptoFacadeOwnKeyTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    session = UseSoapSession(*peer);
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), OwnCode);
    // The peer signs its answers with dep1 unless told otherwise.
    AddSigKey(KVBPersonCode, Subject(QStringLiteral("dep1")));
}

void WebServiceTest::TearDown()
{
    // googletest calls TearDown even when SetUp skipped or failed, so this can run with no session
    // opened.
    LeaveSoapSession();
    CryptoFacadeOwnKeyTest::TearDown();
}
