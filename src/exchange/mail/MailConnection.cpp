/*
 * Holds a mail server session on a libcurl connection that is used as a plain byte stream once it
 * is set up. The constructor has libcurl connect, negotiate TLS and log in, and sorts a failure
 * into log-in, TLS or connection errors. After that, sends and receives pass through one waiting
 * loop that applies the read time-out. Received bytes gather in a buffer that line reads and
 * counted reads both take from, so the two can be mixed in whatever order the protocol needs.
 */
#include "exchange/mail/MailConnection.h"

#include "exchange/mail/MailErrors.h"

#include <QElapsedTimer>
#include <QSysInfo>
#include <QUrl>

#include <curl/curl.h>
#include <poll.h>

#include <mutex>

namespace {

void InitCurl()
{
    // The flag is shared by all connections, so libcurl's global set-up runs once even if several
    // threads connect at the same time.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Only TLS from the first byte changes the scheme; both STARTTLS modes begin on the plain one.
const char* Scheme(TMailProtocol protocol, bool implicitTLS)
{
    switch (protocol) {
    case TMailProtocol::mpPOP3:
        return implicitTLS ? "pop3s" : "pop3";
    case TMailProtocol::mpSMTP:
        return implicitTLS ? "smtps" : "smtp";
    case TMailProtocol::mpIMAP:
        return implicitTLS ? "imaps" : "imap";
    }
    return "";
}

// A host as it may stand in a URL: a name or address with an optional port.
bool IsPlainHost(const QString& host)
{
    // The host is pasted into a URL, where "/", "?" or "#" would end it and "@" would turn the
    // text before it into a user name. A colon passes, so "mail:993" is accepted.
    if (host.isEmpty())
        return false;
    for (QChar c : host)
        if (c.isSpace() || c == QLatin1Char('/') || c == QLatin1Char('@') || c == QLatin1Char('?') ||
            c == QLatin1Char('#') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            return false;
    return true;
}

// Decides whether a failed set-up is raised as EMailTLSError or EMailConnectError.
bool IsTLSFailure(CURLcode code)
{
    switch (code) {
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
        return true;
    default:
        return false;
    }
}

} // namespace

TUseTLS UseTLSFromOrdinal(int ordinal)
{
    // The upper bound relies on utUseExplicitTLS being the last enumerator: 3 gives that mode,
    // while 4 and -1 give utNoTLSSupport.
    return ordinal >= 0 && ordinal <= int(TUseTLS::utUseExplicitTLS) ? TUseTLS(ordinal) : TUseTLS::utNoTLSSupport;
}

// The features and the TLS library text are the caller's, but the version in the message is that
// of the linked libcurl.
QString TLSMissingReason(int curlFeatures, const char* sslVersion)
{
    if ((curlFeatures & CURL_VERSION_SSL) != 0)
        return QString();
    return QStringLiteral("libcurl %1 собрана без поддержки TLS%2")
        .arg(QString::fromLatin1(curl_version_info(CURLVERSION_NOW)->version),
             sslVersion && *sslVersion ? QStringLiteral(" (%1)").arg(QString::fromLatin1(sslVersion)) : QString());
}

QString LinkedTLSMissingReason()
{
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return TLSMissingReason(info->features, info->ssl_version);
}

bool CurlHasImapAndSmtp()
{
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    bool imap = false, smtp = false;
    // The protocol list ends with a null pointer.
    for (const char* const* p = info->protocols; p && *p; ++p) {
        imap = imap || qstrcmp(*p, "imap") == 0;
        smtp = smtp || qstrcmp(*p, "smtp") == 0;
    }
    return imap && smtp;
}

struct TMailConnection::Data
{
    CURL* curl = nullptr;
    curl_socket_t socket = CURL_SOCKET_BAD;
    QString host;
    int readTimeoutMs = 0;
    // Bytes received but not yet handed out by ReadLine or Read.
    QByteArray buffer;
    QStringList setupLines;
};

namespace {

size_t CollectSetupLine(char* data, size_t size, size_t count, void* user)
{
    auto* lines = static_cast<QStringList*>(user);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (!line.isEmpty())
        lines->append(QString::fromUtf8(line));
    // libcurl takes any other count as a failed write and aborts, so skipped blank lines are
    // counted too.
    return size * count;
}

} // namespace

TMailConnection::TMailConnection(const TMailEndpoint& endpoint) : d(std::make_unique<Data>())
{
    InitCurl();
    d->host = endpoint.Host.trimmed();
    d->readTimeoutMs = endpoint.ReadTimeoutMs;
    if (!IsPlainHost(d->host))
        throw EMailConnectError(QStringLiteral("Неверное имя сервера \"%1\"").arg(endpoint.Host));
    const bool implicitTLS = endpoint.TLS == TUseTLS::utUseImplicitTLS;
    const char* scheme = Scheme(endpoint.Protocol, implicitTLS);
    QByteArray url = QByteArray(scheme) + "://" + d->host.toUtf8() + '/';
    // The SMTP greeting names this computer.
    if (endpoint.Protocol == TMailProtocol::mpSMTP)
        url += QUrl::toPercentEncoding(QSysInfo::machineHostName().isEmpty() ? QStringLiteral("localhost")
                                                                             : QSysInfo::machineHostName());

    d->curl = curl_easy_init();
    if (!d->curl)
        throw EMailConnectError(QStringLiteral("libcurl не создала сеанс"));
    char error[CURL_ERROR_SIZE] = {0};
    // libcurl copies its string options, so these locals need not outlive the constructor; the
    // error buffer is used in place.
    const QByteArray user = endpoint.UserName.toUtf8();
    const QByteArray password = endpoint.Password.toUtf8();
    const QByteArray caFile = endpoint.CAFile.toUtf8();
    curl_easy_setopt(d->curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(d->curl, CURLOPT_PROTOCOLS_STR, scheme);
    // Makes curl_easy_perform return once the set-up is done, leaving the connection open for
    // curl_easy_send and curl_easy_recv.
    curl_easy_setopt(d->curl, CURLOPT_CONNECT_ONLY, 1L);
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(d->curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(d->curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(d->curl, CURLOPT_HEADERFUNCTION, CollectSetupLine);
    curl_easy_setopt(d->curl, CURLOPT_HEADERDATA, &d->setupLines);
    curl_easy_setopt(d->curl, CURLOPT_CONNECTTIMEOUT_MS, long(endpoint.ConnectTimeoutMs));
    // This option counts whole seconds: 300000 ms become 300, and 500 ms, which would divide to 0,
    // become 1.
    curl_easy_setopt(d->curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(qMax(1, endpoint.ReadTimeoutMs / 1000)));
    if (!user.isEmpty()) {
        curl_easy_setopt(d->curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(d->curl, CURLOPT_PASSWORD, password.constData());
    }
    // With implicit TLS the scheme already starts TLS, so STARTTLS stays off. CURLUSESSL_ALL fails
    // the set-up when STARTTLS cannot be had, while CURLUSESSL_TRY carries on without it.
    switch (endpoint.TLS) {
    case TUseTLS::utNoTLSSupport:
    case TUseTLS::utUseImplicitTLS:
        curl_easy_setopt(d->curl, CURLOPT_USE_SSL, long(CURLUSESSL_NONE));
        break;
    case TUseTLS::utUseRequireTLS:
        curl_easy_setopt(d->curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        break;
    case TUseTLS::utUseExplicitTLS:
        curl_easy_setopt(d->curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
        break;
    }
    curl_easy_setopt(d->curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(d->curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(d->curl, CURLOPT_CAINFO, caFile.constData());

    const CURLcode code = curl_easy_perform(d->curl);
    // The buffer lives on this frame only.
    curl_easy_setopt(d->curl, CURLOPT_ERRORBUFFER, nullptr);
    if (code != CURLE_OK) {
        QString text = error[0] ? QString::fromUtf8(error) : QString::fromUtf8(curl_easy_strerror(code));
        // A refused log-in also quotes the last line the server sent.
        if (!d->setupLines.isEmpty() && code == CURLE_LOGIN_DENIED)
            text += QStringLiteral(" (%1)").arg(d->setupLines.last());
        // The destructor does not run for a constructor that throws, so the handle is freed here.
        curl_easy_cleanup(d->curl);
        d->curl = nullptr;
        if (code == CURLE_LOGIN_DENIED)
            throw EMailLoginError(text);
        if (IsTLSFailure(code))
            throw EMailTLSError(text);
        throw EMailConnectError(text);
    }
    // curl_easy_send and curl_easy_recv do not block, so transfer needs the socket to poll on.
    curl_easy_getinfo(d->curl, CURLINFO_ACTIVESOCKET, &d->socket);
}

TMailConnection::~TMailConnection()
{
    if (d->curl)
        curl_easy_cleanup(d->curl);
}

const QString& TMailConnection::Host() const { return d->host; }

const QStringList& TMailConnection::SetupLines() const { return d->setupLines; }

namespace {

// What a step of a transfer did: its libcurl code and the bytes it moved.
struct TStep
{
    CURLcode code;
    size_t moved;
};

} // namespace

template <class Step>
size_t TMailConnection::transfer(short events, const QString& stalled, const QString& failed, Step step)
{
    // The timer covers all waits of one call: with a time-out of 1000 ms, a wake-up after 700 ms
    // without progress leaves at most 300 ms for the next wait.
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // The step is tried before any wait, because libcurl may hold decrypted bytes that poll
        // would not see on the socket.
        const TStep result = step();
        if (result.code == CURLE_AGAIN) {
            const qint64 left = d->readTimeoutMs - timer.elapsed();
            pollfd p{d->socket, events, 0};
            // Only a poll result of 0 is a time-out. An interrupted poll returns -1 and leads to
            // another try with the time that is left.
            if (left <= 0 || poll(&p, 1, int(left)) == 0)
                throw EMailConnectError(stalled.arg(d->host).arg(d->readTimeoutMs));
            continue;
        }
        if (result.code != CURLE_OK)
            throw EMailConnectError(failed.arg(d->host, QString::fromUtf8(curl_easy_strerror(result.code))));
        return result.moved;
    }
}

void TMailConnection::Send(const QByteArray& bytes)
{
    qsizetype done = 0;
    // libcurl may take only part of the bytes: if 4 of 10 go out, the next round starts at offset
    // 4 with a fresh time-out. An empty array sends nothing.
    while (done < bytes.size())
        done += qsizetype(transfer(POLLOUT, QStringLiteral("Сервер %1 не принимает данные %2 мс"),
                                   QStringLiteral("Не удалось передать данные серверу %1: %2"), [&] {
                                       size_t sent = 0;
                                       const CURLcode code = curl_easy_send(d->curl, bytes.constData() + done,
                                                                            size_t(bytes.size() - done), &sent);
                                       return TStep{code, sent};
                                   }));
}

void TMailConnection::fill()
{
    char chunk[16384];
    const size_t got = transfer(POLLIN, QStringLiteral("Сервер %1 не ответил за %2 мс"),
                                QStringLiteral("Не удалось получить данные от сервера %1: %2"), [&] {
                                    size_t n = 0;
                                    const CURLcode code = curl_easy_recv(d->curl, chunk, sizeof chunk, &n);
                                    return TStep{code, n};
                                });
    // A successful receive of no bytes means that the server closed the connection.
    if (got == 0)
        throw EMailConnectError(QStringLiteral("Сервер %1 закрыл соединение").arg(d->host));
    d->buffer.append(chunk, qsizetype(got));
}

QByteArray TMailConnection::ReadLine()
{
    // With "a\r\nbc" buffered, this returns "a" and keeps "bc" for the next read. If the
    // connection breaks within a line, fill raises and the partial line stays in the buffer.
    for (;;) {
        const qsizetype end = d->buffer.indexOf('\n');
        if (end >= 0) {
            QByteArray line = d->buffer.left(end);
            d->buffer.remove(0, end + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            return line;
        }
        fill();
    }
}

QByteArray TMailConnection::Read(qsizetype n)
{
    // Bytes beyond n stay buffered for the next call. If n is 0, nothing is awaited and the result
    // is empty.
    while (d->buffer.size() < n)
        fill();
    QByteArray bytes = d->buffer.left(n);
    d->buffer.remove(0, n);
    return bytes;
}
