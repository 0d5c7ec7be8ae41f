#pragma once

#include "crypto/RovuriroCertificate.h"

#include <QDateTime>
#include <QHash>

#include <memory>

// A certificate list kept in the certificate cache.
class TIntCertWrapper
{
public:
    TIntCertWrapper() : FCerts(std::make_unique<TRovuriroCertificates>()) {}
    // Removes the certificates one by one, then frees the list.
    ~TIntCertWrapper();
    TRovuriroCertificates& Certs() const { return *FCerts; }

private:
    std::unique_ptr<TRovuriroCertificates> FCerts;
};

// Certificate lists by recipient text. Nothing fills it in this system: it is
// made empty, looked up and freed with the wrapper.
class TCertCache
{
public:
    TCertCache();
    // The cached list for the key, or null.
    TRovuriroCertificates* GetCertificates(const QString& AIndex) const;
    const QDateTime& LastRefreshTime() const { return FLastRefreshTime; }
    void SetLastRefreshTime(const QDateTime& value) { FLastRefreshTime = value; }

private:
    QHash<QString, std::shared_ptr<TIntCertWrapper>> FItems;
    QDateTime FLastRefreshTime;
};
