#pragma once

#include "crypto/RovuriroError.h"

// A failure the crypto wrapper reports: the provider's text for a result code
// it checked itself, or the wrapper's own text. NeverMind marks the failures of
// opening a local session, which the caller reports and then goes on.
class EVCertError : public ERovuriroError
{
public:
    EVCertError(QString msg, quint32 errorCode = 0, bool neverMind = false)
        : ERovuriroError(std::move(msg), errorCode, QString()), fNeverMind(neverMind) {}
    bool NeverMind() const { return fNeverMind; }

private:
    bool fNeverMind;
};

// No recipient of an encryption has a valid certificate; ErrorCertsSubject
// lists the recipients for whom none was found, one per line.
class ENoValidCertError : public EVCertError
{
public:
    ENoValidCertError(QString msg, quint32 errorCode, QString errorCertsSubject)
        : EVCertError(std::move(msg), errorCode), fErrorCertsSubject(std::move(errorCertsSubject)) {}
    const QString& ErrorCertsSubject() const { return fErrorCertsSubject; }

private:
    QString fErrorCertsSubject;
};
