#pragma once

// The SOAP layer's HTTP caller: a call becomes an envelope through the
// caller's converter, travels as an HTTP POST (with its attachments as a
// multipart/related message), and the answer is read back through the
// converter into a result or a raised fault.

#include "exchange/web/SoapEnvelope.h"

#include <QByteArray>
#include <QString>

#include <memory>

// Turns calls into request envelopes and answers into results.
class TOPToSoapDomConvert
{
public:
    virtual ~TOPToSoapDomConvert() = default;
    // The request envelope of the call; its attachments are appended.
    virtual QByteArray InvContextToMsg(const TSoapCall& call, QList<TSoapAttachment>& attachments);
    // The result in the answer's envelope (a fault raises).
    virtual TSoapResult ProcessResponse(const QByteArray& envelope, const QList<TSoapAttachment>& attachments);
};

// An HTTP status, the answer's content type and its body.
struct THttpAnswer {
    long Status = 0;
    QByteArray ContentType;
    QByteArray Body;
};

class THTTPRIO
{
public:
    THTTPRIO();
    virtual ~THTTPRIO();
    THTTPRIO(const THTTPRIO&) = delete;
    THTTPRIO& operator=(const THTTPRIO&) = delete;

    // The service's address.
    const QString& URL() const { return m_url; }
    void SetURL(const QString& url) { m_url = url; }
    // The User-Agent header of every request.
    const QString& Agent() const { return m_agent; }
    void SetAgent(const QString& agent) { m_agent = agent; }

    // Calls the operation and answers its result. Transport failures and HTTP
    // statuses other than 200 and 500 (the status of a SOAP fault) raise
    // ESOAPHTTPException; faults raise as the converter reads them.
    TSoapResult Invoke(const TSoapCall& call);

    // The certificates (a PEM file) the transport trusts in place of the
    // system's store, for every caller of the process; empty restores the
    // system's store. A test's peer is trusted this way, never by a setting.
    static void SetTrustedCertificates(const QString& pemFile);

protected:
    // Installs the converter (the caller owns it).
    void SetConverter(TOPToSoapDomConvert* converter) { m_converter = converter; }
    TOPToSoapDomConvert& Converter() const { return *m_converter; }
    // Run just before the request is sent, and just after the answer has arrived.
    virtual void DoBeforeExecute(const QByteArray& methodName, const QByteArray& request);
    virtual void DoAfterExecute(const QByteArray& methodName, const QByteArray& response);

private:
    THttpAnswer Post(const TSoapMessage& message) const;

    QString m_url;
    QString m_agent;
    TOPToSoapDomConvert m_defaultConverter;
    TOPToSoapDomConvert* m_converter = &m_defaultConverter;
};
