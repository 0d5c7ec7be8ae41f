#pragma once

// The SOAP layer of the depository's web service: names, the exceptions it
// raises and the registry of fault details. Messages are SOAP 1.1 in the
// wrapped document/literal form (SoapEnvelope.h), carried over HTTP(S) by
// THTTPRIO (SoapHTTPRIO.h), with attachments as MIME parts (SoapMime.h).

#include "core/Exceptions.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>

namespace soap {
// The SOAP 1.1 envelope namespace.
inline constexpr char EnvelopeNamespace[] = "http://schemas.xmlsoap.org/soap/envelope/";
// The namespace of the depository's service: every operation element and
// data type is qualified by it. The depository has still to give its value.
inline constexpr char ServiceNamespace[] = "urn:zelt:depository:webservice";
} // namespace soap

// The service could not be reached, or did not answer as HTTP allows.
ZELT_DECLARE_EXCEPTION(ESOAPHTTPException, Exception);
// The service's answer is not the envelope the call expects.
ZELT_DECLARE_EXCEPTION(ESOAPDomConvertError, Exception);

// A SOAP fault of the service whose detail no registered type reads; the
// message is the fault string.
class ERemotableException : public Exception
{
public:
    explicit ERemotableException(QString message, QString faultCode = QString())
        : Exception(std::move(message)), m_faultCode(std::move(faultCode))
    {
    }
    const QString& FaultCode() const { return m_faultCode; }

private:
    QString m_faultCode;
};

// A fault detail element as read: the texts of its child elements by local
// name, and which names were present.
struct TSoapFaultDetail {
    QString FaultString;
    QString FaultCode;
    QMap<QString, QString> Fields;
};

// Raises the exception of a registered fault type from a fault and its detail.
using TSoapFaultRaiser = std::function<void(const TSoapFaultDetail& fault)>;

// Registers the fault type whose detail element has the namespace and local
// name; a later registration of the same name replaces the earlier one.
void RegisterSoapFaultType(const QByteArray& ns, const QByteArray& name, TSoapFaultRaiser raiser);
// The raiser of a detail element; empty when none is registered.
TSoapFaultRaiser SoapFaultRaiser(const QByteArray& ns, const QByteArray& name);
