/*
 * Carries a call over HTTP with libcurl and hands the conversion at both ends to the installed
 * converter. Invoke sets the order: envelope, message, hook, POST, status check, hook, message
 * split, result. Each Post uses a curl handle of its own, while the certificate file is shared by
 * the whole process and guarded by a mutex. Failures surface as exceptions at the step where they
 * occur, so later steps can count on the earlier ones.
 */
#include "exchange/web/SoapHTTPRIO.h"

#include "exchange/web/SoapLayer.h"

#include <curl/curl.h>

#include <mutex>

namespace {

std::mutex g_trustMutex;
QString g_trustedCertificates;

// Returns a copy taken under the lock, so a request keeps its own value even if another thread
// changes the setting meanwhile.
QString TrustedCertificates()
{
    std::lock_guard lock(g_trustMutex);
    return g_trustedCertificates;
}

// libcurl calls this once per received chunk, so the data is appended. Returning anything but the
// full byte count would make libcurl abort the transfer.
size_t AppendBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
    return size * count;
}

// Called once per header line. The name is compared in lower case, but the value is cut from the
// original line because a multipart boundary is case-sensitive. The prefix is 13 characters long,
// so "Content-Type: text/xml" yields "text/xml".
size_t ReadHeader(char* data, size_t size, size_t count, void* target)
{
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (line.toLower().startsWith("content-type:"))
        *static_cast<QByteArray*>(target) = line.mid(13).trimmed();
    return size * count;
}

struct TCurlFree {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct TSlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

QByteArray TOPToSoapDomConvert::InvContextToMsg(const TSoapCall& call, QList<TSoapAttachment>& attachments)
{
    return WriteRequestEnvelope(call, attachments);
}

TSoapResult TOPToSoapDomConvert::ProcessResponse(const QByteArray& envelope, const QList<TSoapAttachment>& attachments)
{
    return ReadResponseEnvelope(envelope, attachments);
}

THTTPRIO::THTTPRIO()
{
    static std::once_flag once;
    // Global initialisation has to precede the handles and should happen once per process, however
    // many callers are constructed and on whichever threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

THTTPRIO::~THTTPRIO() = default;

// Takes effect from the next Post, since each one reads the value afresh.
void THTTPRIO::SetTrustedCertificates(const QString& pemFile)
{
    std::lock_guard lock(g_trustMutex);
    g_trustedCertificates = pemFile;
}

// Both hooks do nothing by default. An override can stop the call by throwing, before sending or
// before the answer is parsed.
void THTTPRIO::DoBeforeExecute(const QByteArray&, const QByteArray&) {}
void THTTPRIO::DoAfterExecute(const QByteArray&, const QByteArray&) {}

TSoapResult THTTPRIO::Invoke(const TSoapCall& call)
{
    QList<TSoapAttachment> attachments;
    // The converter sees the bare envelope, before attachments are wrapped around it, and it fills
    // the list that WriteSoapMessage then packs.
    const QByteArray envelope = Converter().InvContextToMsg(call, attachments);
    const TSoapMessage request = WriteSoapMessage(envelope, attachments);
    DoBeforeExecute(call.Operation, request.Body);
    const THttpAnswer answer = Post(request);
    // Status 500 is let through so that the converter can read the fault in its body.
    if (answer.Status != 200 && answer.Status != 500)
        throw ESOAPHTTPException(QStringLiteral("Вебсервис ответил кодом HTTP %1").arg(answer.Status));
    DoAfterExecute(call.Operation, answer.Body);
    QByteArray responseEnvelope;
    QList<TSoapAttachment> responseAttachments;
    ReadSoapMessage(answer.ContentType, answer.Body, responseEnvelope, responseAttachments);
    return Converter().ProcessResponse(responseEnvelope, responseAttachments);
}

THttpAnswer THTTPRIO::Post(const TSoapMessage& message) const
{
    std::unique_ptr<CURL, TCurlFree> curl(curl_easy_init());
    if (!curl)
        throw ESOAPHTTPException(QStringLiteral("Не удалось создать сеанс HTTP"));
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, ("Content-Type: " + message.ContentType).constData());
    headers = curl_slist_append(headers, "SOAPAction: \"\"");
    // A header name with no value removes the header, so libcurl does not send "Expect:
    // 100-continue" and wait for a reply before a larger body.
    headers = curl_slist_append(headers, "Expect:");
    std::unique_ptr<curl_slist, TSlistFree> headerList(headers);
    const QByteArray url = m_url.toUtf8();
    const QByteArray agent = m_agent.toUtf8();
    const QByteArray trusted = TrustedCertificates().toLocal8Bit();
    THttpAnswer answer;
    char error[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // libcurl does not copy the body, so the message must outlive the transfer. The explicit size
    // that follows lets attachments contain zero bytes, where a string length would stop short.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, message.Body.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(message.Body.size()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer.Body);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, ReadHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &answer.ContentType);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    // Keeps libcurl from using signals for timeouts, which matters in a process with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // There is no limit on total time: a transfer is dropped only when it stays below 1 byte per
    // second for 120 seconds, so large but moving attachments can finish.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 120L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    if (!trusted.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, trusted.constData());
    const CURLcode code = curl_easy_perform(c);
    // The error buffer usually holds more detail than the code's general text, which is used when
    // the buffer was left empty.
    if (code != CURLE_OK)
        throw ESOAPHTTPException(QStringLiteral("Ошибка обмена с вебсервисом %1: %2")
                                     .arg(m_url, QString::fromUtf8(error[0] != 0 ? error : curl_easy_strerror(code))));
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.Status);
    return answer;
}
