#pragma once

// The local store: the certificates a session trusts or knows (CA certificates,
// partners' certificates) and the revocation lists of the CAs, as one PEM
// bundle addressed as "file://<path>". Writers take the store's file lock and
// replace the file whole.

#include "Ossl.h"

#include <functional>
#include <string>
#include <vector>

namespace talvpki {

class LocalStore
{
public:
    // Reads the store; VCERT_E_LOCAL_STORE_NOT_FOUND when the file is missing.
    static LocalStore load(const std::string& path);
    // Reads the store under its lock, lets change alter it, and writes it back
    // when change answers true; the lock is held throughout.
    static void update(const std::string& path, const std::function<bool(LocalStore&)>& change);
    // Writes the store, replacing the file (the caller holds the lock).
    void save(const std::string& path) const;

    const std::vector<X509Ptr>& certificates() const { return m_certs; }
    const std::vector<CrlPtr>& crls() const { return m_crls; }

    // True when the store holds this very certificate.
    bool contains(const X509* cert) const;
    // Adds a certificate (nothing when present).
    void addCertificate(X509Ptr cert);
    // The revocation list issued by this name, or null.
    X509_CRL* crlOf(const X509_NAME* issuer) const;
    // Puts the list in place of the one of the same issuer, or adds it.
    void putCrl(CrlPtr crl);
    // The certificate whose subject is this name and that is a CA, or null.
    X509* caNamed(const X509_NAME* subject) const;

private:
    std::vector<X509Ptr> m_certs;
    std::vector<CrlPtr> m_crls;
};

} // namespace talvpki
