/*
 * Lets certificates and revocation lists into the local store only after checking them against the
 * CAs it already holds. Each public function does its work in a callback run by
 * LocalStore::update, which answers true after a change and false when there is nothing to change.
 * Lists handed in and lists fetched both end in putNewer, so they meet the same signature and age
 * checks. The refresh collects the CAs, picks for each the newest validly signed list its sources
 * give, and reports the gathered failures at the end.
 */
#include "StoreUpdates.h"

#include "CertInfo.h"
#include "Directory.h"
#include "Trust.h"

#include <openssl/err.h>
#include <openssl/x509_vfy.h>

#include <set>

namespace talvpki {

namespace {

// Adds a line to a list of reasons, after the separator when the list has some already.
void appendReason(std::string& list, const char* separator, const std::string& reason)
{
    if (!list.empty())
        list.append(separator);
    list.append(reason);
}

// Whether the list is signed by that CA.
bool signedBy(X509_CRL* crl, X509* ca)
{
    const bool ok = X509_CRL_verify(crl, X509_get0_pubkey(ca)) == 1;
    // A failed check is an ordinary answer here, so what it left in OpenSSL's error queue must not
    // be taken for the error of a later call.
    ERR_clear_error();
    return ok;
}

// Puts the list into the store unless the stored one was issued later (then
// answers false). VCERT_E_CHAIN_UNTRUSTED or VCERT_E_CRL_INVALID when no CA of the store signed it.
bool putNewer(LocalStore& store, CrlPtr crl)
{
    X509* ca = store.caNamed(X509_CRL_get_issuer(crl.get()));
    require(ca != nullptr, VCERT_E_CHAIN_UNTRUSTED, "no CA of the store issued the revocation list");
    require(signedBy(crl.get(), ca), VCERT_E_CRL_INVALID, "the revocation list's signature fails");
    if (X509_CRL* stored = store.crlOf(X509_CRL_get_issuer(crl.get()))) {
        // Equal issue times compare as 0, so the same list can be put in again. A time that cannot
        // be compared gives -2 and is refused like an older one.
        if (ASN1_TIME_compare(X509_CRL_get0_lastUpdate(crl.get()), X509_CRL_get0_lastUpdate(stored)) < 0)
            return false;
    }
    store.putCrl(std::move(crl));
    return true;
}

// The distribution points named by the certificates a CA issued.
std::vector<std::string> pointsOf(const LocalStore& store, X509* ca)
{
    std::vector<std::string> points;
    std::set<std::string> seen;
    for (const X509Ptr& cert : store.certificates()) {
        // An intermediate CA's own certificate names the points of the CA above it. Comparing
        // pointers works because updateCrls takes ca from this same store.
        if (cert.get() == ca && !isSelfSigned(ca))
            continue;
        if (X509_NAME_cmp(X509_get_issuer_name(cert.get()), X509_get_subject_name(ca)) != 0)
            continue;
        for (const std::string& uri : crlDistributionPoints(cert.get()))
            if (seen.insert(uri).second)
                points.push_back(uri);
    }
    return points;
}

// The newest list signed by the CA that the sources give; the reasons of the sources that failed go to errors.
CrlPtr fetchCrl(const Context& ctx, const LocalStore& store, X509* ca, std::string& errors)
{
    std::vector<Bytes> candidates;
    const std::vector<std::string> points = pointsOf(store, ca);
    std::string reasons;
    for (const std::string& uri : points) {
        try {
            candidates.push_back(fetchUrl(uri, "certificateRevocationList;binary"));
            // The points are alternatives: a later one is reached only when the fetches before it
            // failed.
            break;
        } catch (const VcertFailure& e) {
            appendReason(reasons, "; ", uri + ": " + e.what());
        }
    }
    // The directory can return lists of other CAs, hence the issuer check on the candidates below.
    if (points.empty() && !ctx.ldapUrl().empty()) {
        try {
            candidates = ldapValues(ctx.ldapUrl(), "(certificateRevocationList;binary=*)", "certificateRevocationList;binary");
        } catch (const VcertFailure& e) {
            reasons = ctx.ldapUrl() + ": " + e.what();
        }
    }
    CrlPtr best;
    for (const Bytes& bytes : candidates) {
        try {
            CrlPtr crl = parseCrl(bytes.data(), bytes.size());
            if (X509_NAME_cmp(X509_CRL_get_issuer(crl.get()), X509_get_subject_name(ca)) != 0 || !signedBy(crl.get(), ca))
                continue;
            if (!best || ASN1_TIME_compare(X509_CRL_get0_lastUpdate(crl.get()), X509_CRL_get0_lastUpdate(best.get())) > 0)
                best = std::move(crl);
        } catch (const VcertFailure&) {
        }
    }
    // A CA without points and without a usable directory list leaves no reason, so it does not
    // make the refresh fail.
    if (!best && !points.empty() && reasons.empty())
        reasons = "no valid revocation list at " + points.front();
    if (!reasons.empty())
        appendReason(errors, "\n", nameText(X509_get_subject_name(ca)) + ": " + reasons);
    return best;
}

} // namespace

void addCertificate(const Context& ctx, const Bytes& encoded)
{
    X509Ptr cert = parseCertificate(encoded.data(), encoded.size());
    LocalStore::update(ctx.localStorePath(), [&](LocalStore& store) {
        // This comes before the chain check, so a certificate already stored is a success even
        // after it has expired.
        if (store.contains(cert.get()))
            return false;
        const int result = verifyChain(store, cert.get(), nullptr, false);
        // An expired issuer further up the chain gives the same result, not only an expired cert.
        require(result != X509_V_ERR_CERT_HAS_EXPIRED && result != X509_V_ERR_CERT_NOT_YET_VALID,
                VCERT_E_CERT_EXPIRED, "the certificate is not valid now");
        require(result == X509_V_OK, VCERT_E_CHAIN_UNTRUSTED, X509_verify_cert_error_string(result));
        store.addCertificate(std::move(cert));
        return true;
    });
}

void addCrl(const Context& ctx, const Bytes& encoded)
{
    CrlPtr crl = parseCrl(encoded.data(), encoded.size());
    LocalStore::update(ctx.localStorePath(), [&](LocalStore& store) {
        require(putNewer(store, std::move(crl)), VCERT_E_CRL_OLDER, "the stored revocation list is newer");
        return true;
    });
}

void updateCrls(const Context& ctx)
{
    std::string errors;
    LocalStore::update(ctx.localStorePath(), [&](LocalStore& store) {
        std::vector<X509*> cas;
        for (const X509Ptr& cert : store.certificates())
            if (isCa(cert.get()))
                cas.push_back(cert.get());
        bool changed = false;
        for (X509* ca : cas) {
            CrlPtr crl = fetchCrl(ctx, store, ca, errors);
            // putNewer must stand left of ||: the other way round, the first change would
            // short-circuit the storing of all later lists.
            if (crl)
                changed = putNewer(store, std::move(crl)) || changed;
        }
        return changed;
    });
    // Thrown only after update has returned, so one CA's failure does not abandon the lists
    // obtained for the others.
    require(errors.empty(), VCERT_E_CRL_FETCH_FAILED, errors);
}

} // namespace talvpki
