#pragma once

// Owning handles of OpenSSL objects and the library's own failure, shared by
// every unit of the provider.

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace talvpki {

template <class T, void (*Free)(T*)>
struct OsslDeleter {
    void operator()(T* p) const { Free(p); }
};

template <class T, void (*Free)(T*)>
using OsslPtr = std::unique_ptr<T, OsslDeleter<T, Free>>;

inline void freeBio(BIO* b) { BIO_free_all(b); }

using BioPtr = OsslPtr<BIO, freeBio>;
using X509Ptr = OsslPtr<X509, X509_free>;
using CrlPtr = OsslPtr<X509_CRL, X509_CRL_free>;
using PkeyPtr = OsslPtr<EVP_PKEY, EVP_PKEY_free>;
using CmsPtr = OsslPtr<CMS_ContentInfo, CMS_ContentInfo_free>;
using StorePtr = OsslPtr<X509_STORE, X509_STORE_free>;
using StoreCtxPtr = OsslPtr<X509_STORE_CTX, X509_STORE_CTX_free>;
using MdCtxPtr = OsslPtr<EVP_MD_CTX, EVP_MD_CTX_free>;

inline void freeCertList(STACK_OF(X509)* s) { sk_X509_free(s); }
inline void freeCertsAndList(STACK_OF(X509)* s) { sk_X509_pop_free(s, X509_free); }
// A list of certificates owned elsewhere.
using CertListPtr = OsslPtr<STACK_OF(X509), freeCertList>;
// A list that owns its certificates.
using CertsPtr = OsslPtr<STACK_OF(X509), freeCertsAndList>;

// A failure of an entry point: the result code it answers, and what went wrong
// in words for the library's own message (VCERT_Ctrl).
class VcertFailure : public std::runtime_error
{
public:
    explicit VcertFailure(uint32_t code, const std::string& what = std::string())
        : std::runtime_error(what), m_code(code) {}
    uint32_t code() const { return m_code; }

private:
    uint32_t m_code;
};

// Throws the code when the condition fails.
inline void require(bool condition, uint32_t code, const std::string& what = std::string())
{
    if (!condition)
        throw VcertFailure(code, what);
}

// Copies of certificates (each reference counted by OpenSSL).
inline X509Ptr upRef(X509* x)
{
    X509_up_ref(x);
    return X509Ptr(x);
}

using Bytes = std::vector<uint8_t>;

} // namespace talvpki
