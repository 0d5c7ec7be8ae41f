#pragma once

#include "core/Exceptions.h"

// A failure of the crypto provider or of the provider objects: the provider's
// text for its result code (or the system's own text), the code, and the
// operation that failed.
class ERovuriroError : public Exception
{
public:
    ERovuriroError(QString msg, quint32 errorCode, QString sourceName)
        : Exception(std::move(msg)), fErrorCode(errorCode), fSourceName(std::move(sourceName)) {}
    quint32 ErrorCode() const { return fErrorCode; }
    const QString& SourceName() const { return fSourceName; }

private:
    quint32 fErrorCode;
    QString fSourceName;
};

// The system's own codes; every other code is the provider's.
enum : quint32 {
    RovuriroNoCertificateId = 1,     // a certificate without identification
    RovuriroNoSession = 2,           // no crypto-server session certificate selected
    RovuriroNoRecipients = 4,        // no recipients to encrypt for
    RovuriroTooManyServers = 5,      // more crypto servers than allowed
    RovuriroWrongSessionCert = 6,    // a session certificate that is not the session's
    RovuriroOutputTooSmall = 7,      // an output block smaller than the input
    RovuriroContainerError = 10,     // misuse of the provider container
};
