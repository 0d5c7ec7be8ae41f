/*
 * Holds certificate lists keyed by text and hands out plain pointers to them, which stay owned by
 * the cache.
 */
#include "crypto/CertCache.h"

TIntCertWrapper::~TIntCertWrapper()
{
    while (FCerts->Count() > 0)
        FCerts->Delete(FCerts->Count() - 1);
}

// One day before the zero date: never refreshed.
TCertCache::TCertCache() : FLastRefreshTime(QDate(1899, 12, 29), QTime(0, 0))
{
    FItems.reserve(300);
}

TRovuriroCertificates* TCertCache::GetCertificates(const QString& AIndex) const
{
    // A miss adds no entry.
    const auto it = FItems.constFind(AIndex);
    return it == FItems.constEnd() ? nullptr : &it.value()->Certs();
}
