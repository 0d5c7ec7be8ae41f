/*
 * Keeps certificates and revocation lists in memory and moves them to and from one PEM file.
 * Changes belong in update, which locks, reads afresh, runs the caller's function and saves if it
 * answers true; working on an earlier copy could lose another process's change. Lookups are
 * linear, and the pointers they return stay owned by the store.
 */
#include "LocalStore.h"

#include "Algorithms.h"
#include "CertInfo.h"
#include "FileIo.h"
#include "crypto/VcertAbi.h"

#include <openssl/err.h>
#include <openssl/pem.h>

namespace talvpki {

LocalStore LocalStore::load(const std::string& path)
{
    require(fileExists(path), VCERT_E_LOCAL_STORE_NOT_FOUND, "no local store " + path);
    ensureGostEngine();
    const Bytes bytes = readFile(path);
    LocalStore store;
    // An empty file counts as a store with nothing in it, not as bad format.
    if (bytes.empty())
        return store;
    BioPtr bio(BIO_new_mem_buf(bytes.data(), int(bytes.size())));
    // Gathers the objects of the bundle in one pass. Only certificates and lists are taken over
    // below, so comments or other blocks in the file are gone after the next save.
    STACK_OF(X509_INFO)* infos = PEM_X509_INFO_read_bio(bio.get(), nullptr, nullptr, nullptr);
    require(infos != nullptr, VCERT_E_BAD_FORMAT, "bad local store " + path);
    for (int i = 0; i < sk_X509_INFO_num(infos); ++i) {
        X509_INFO* info = sk_X509_INFO_value(infos, i);
        if (info->x509 != nullptr) {
            store.m_certs.emplace_back(info->x509);
            // The handle owns the object now; without clearing the field, sk_X509_INFO_pop_free
            // would free it a second time.
            info->x509 = nullptr;
        }
        if (info->crl != nullptr) {
            store.m_crls.emplace_back(info->crl);
            info->crl = nullptr;
        }
    }
    sk_X509_INFO_pop_free(infos, X509_INFO_free);
    ERR_clear_error();
    return store;
}

void LocalStore::update(const std::string& path, const std::function<bool(LocalStore&)>& change)
{
    // Checked before locking, so that a wrong path does not leave a stray lock file behind.
    require(fileExists(path), VCERT_E_LOCAL_STORE_NOT_FOUND, "no local store " + path);
    // Held until return, past the save. The change function must not call update on the same path,
    // as it would wait for this lock forever.
    FileLock lock(path);
    LocalStore store = load(path);
    if (change(store))
        store.save(path);
}

void LocalStore::save(const std::string& path) const
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    for (const X509Ptr& cert : m_certs)
        PEM_write_bio_X509(bio.get(), cert.get());
    for (const CrlPtr& crl : m_crls)
        PEM_write_bio_X509_CRL(bio.get(), crl.get());
    writeFileReplacing(path, bioBytes(bio.get()), 0644, true);
}

bool LocalStore::contains(const X509* cert) const
{
    for (const X509Ptr& c : m_certs)
        if (X509_cmp(c.get(), cert) == 0)
            return true;
    return false;
}

void LocalStore::addCertificate(X509Ptr cert)
{
    if (!contains(cert.get()))
        m_certs.push_back(std::move(cert));
}

// The result is valid only until putCrl replaces that list or the store is destroyed.
X509_CRL* LocalStore::crlOf(const X509_NAME* issuer) const
{
    for (const CrlPtr& crl : m_crls)
        if (X509_NAME_cmp(X509_CRL_get_issuer(crl.get()), issuer) == 0)
            return crl.get();
    return nullptr;
}

// Keeps at most one list per issuer among those added here. Dates are not compared: the given list
// wins even over a newer one.
void LocalStore::putCrl(CrlPtr crl)
{
    for (CrlPtr& existing : m_crls)
        if (X509_NAME_cmp(X509_CRL_get_issuer(existing.get()), X509_CRL_get_issuer(crl.get())) == 0) {
            existing = std::move(crl);
            return;
        }
    m_crls.push_back(std::move(crl));
}

// Takes the first match in store order; a certificate with the right name that is not a CA is
// passed over.
X509* LocalStore::caNamed(const X509_NAME* subject) const
{
    for (const X509Ptr& cert : m_certs)
        if (X509_NAME_cmp(X509_get_subject_name(cert.get()), subject) == 0 && isCa(cert.get()))
            return cert.get();
    return nullptr;
}

} // namespace talvpki
