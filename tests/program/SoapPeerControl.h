#pragma once

// How a test through the program scripts the tests' SOAP peer
// (scripts/soappeer): the settings of its session, posted to its control side.

#include <QByteArray>
#include <QMap>
#include <QString>

#include <curl/curl.h>
#include <gtest/gtest.h>

inline size_t AppendAnswer_SoapPeerControl(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
    return size * count;
}

// Sets how the peer's session answers (names as the peer's program takes them).
inline void ControlSoapPeer(const QString& url, const QString& ca, const QString& session,
                            const QMap<QString, QByteArray>& settings)
{
    QByteArray body;
    for (auto it = settings.begin(); it != settings.end(); ++it)
        body += it.key().toUtf8() + "64=" + it.value().toBase64() + '\n';
    CURL* curl = curl_easy_init();
    QByteArray answer;
    const QByteArray address = (url + QStringLiteral("/control/") + session).toUtf8();
    const QByteArray caFile = ca.toLocal8Bit();
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendAnswer_SoapPeerControl);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    ASSERT_EQ(code, CURLE_OK) << curl_easy_strerror(code);
}
