/*
 * Parses an encoded CMS SignedData message and turns it into one overall code plus one item per
 * signer. The content, detached or embedded, is hashed once for the digest algorithms in use, and
 * the signers then share those digests. For a signer the steps run in a fixed order: find the
 * certificate, test its key, compare the content, check the signature, then judge the chain. The
 * first step that fails sets the item's status, so the order decides which problem the caller
 * hears about.
 */
#include "Verifier.h"

#include "Algorithms.h"
#include "CertRecord.h"
#include "CertInfo.h"
#include "Trust.h"

#include <openssl/err.h>
#include <openssl/objects.h>

#include <cstdlib>
#include <cstring>
#include <map>

namespace talvpki {

namespace {


// Reads the digest algorithm from the signer's own structure; nothing returned here is owned by
// the caller. The result is null when OpenSSL has no digest for the algorithm, and both users of
// this function test for that.
const EVP_MD* digestOf(CMS_SignerInfo* si)
{
    X509_ALGOR* alg = nullptr;
    CMS_SignerInfo_get0_algs(si, nullptr, nullptr, &alg, nullptr);
    const ASN1_OBJECT* obj = nullptr;
    X509_ALGOR_get0(&obj, nullptr, nullptr, alg);
    return EVP_get_digestbyobj(obj);
}

// The digests of the content under every algorithm the signers use, in one pass.
std::map<const EVP_MD*, Bytes> contentDigests(const Content& content, STACK_OF(CMS_SignerInfo)* signers)
{
    std::map<const EVP_MD*, MdCtxPtr> contexts;
    for (int i = 0; i < sk_CMS_SignerInfo_num(signers); ++i) {
        const EVP_MD* md = digestOf(sk_CMS_SignerInfo_value(signers, i));
        // One context per distinct algorithm: signers using SHA-256, SHA-256 and SHA-1 give two
        // contexts. An algorithm that is unknown or fails to start gets no entry, which
        // contentMatches later treats as a mismatch.
        if (md != nullptr && contexts.count(md) == 0) {
            MdCtxPtr ctx(EVP_MD_CTX_new());
            if (EVP_DigestInit_ex(ctx.get(), md, nullptr) == 1)
                contexts.emplace(md, std::move(ctx));
        }
    }
    content.forEachChunk([&](const uint8_t* p, size_t n) {
        for (auto& [md, ctx] : contexts)
            EVP_DigestUpdate(ctx.get(), p, n);
    });
    std::map<const EVP_MD*, Bytes> digests;
    for (auto& [md, ctx] : contexts) {
        // The buffer starts at the largest digest size and is cut to the length actually written,
        // for example from 64 to 32 bytes for SHA-256. contentMatches relies on this exact size
        // when it compares lengths.
        Bytes out(EVP_MAX_MD_SIZE);
        unsigned int len = 0;
        EVP_DigestFinal_ex(ctx.get(), out.data(), &len);
        out.resize(len);
        digests.emplace(md, std::move(out));
    }
    return digests;
}

// The signing time of the signer's attributes, 0 when it has none.
uint32_t signingTime(CMS_SignerInfo* si)
{
    // Starting from -1 searches the attributes from the beginning; a negative result means there
    // is no such attribute.
    const int idx = CMS_signed_get_attr_by_NID(si, NID_pkcs9_signingTime, -1);
    if (idx < 0)
        return 0;
    X509_ATTRIBUTE* attr = CMS_signed_get_attr(si, idx);
    ASN1_TYPE* value = X509_ATTRIBUTE_get0_type(attr, 0);
    if (value == nullptr)
        return 0;
    // Both ASN.1 time types share the string structure behind ASN1_TIME, so the cast holds for
    // these two only. A value of another type gives 0, just as a missing attribute does.
    if (value->type == V_ASN1_UTCTIME || value->type == V_ASN1_GENERALIZEDTIME)
        return unixTime(reinterpret_cast<const ASN1_TIME*>(value->value.asn1_string));
    return 0;
}

// True when the content is the content the signer signed.
bool contentMatches(CMS_SignerInfo* si, X509* signerCert, const Content& content,
                    const std::map<const EVP_MD*, Bytes>& digests)
{
    const EVP_MD* md = digestOf(si);
    const auto digest = digests.find(md);
    if (md == nullptr || digest == digests.end())
        return false;
    // The count is -1 when the signer has no signed attributes, and 0 or more when the set exists.
    // With attributes, the signature covers them and not the content, so the content is tied in
    // through the messageDigest attribute; the signature itself is left to verifySignatures. The
    // -3 makes the lookup fail unless the attribute occurs once with a single value.
    if (CMS_signed_get_attr_count(si) >= 0) {
        const ASN1_OCTET_STRING* expected = static_cast<const ASN1_OCTET_STRING*>(
            CMS_signed_get0_data_by_OBJ(si, OBJ_nid2obj(NID_pkcs9_messageDigest), -3, V_ASN1_OCTET_STRING));
        return expected != nullptr && size_t(ASN1_STRING_length(expected)) == digest->second.size() &&
               std::memcmp(ASN1_STRING_get0_data(expected), digest->second.data(), digest->second.size()) == 0;
    }
    // Without signed attributes the signature is over the content itself.
    if (signerCert == nullptr)
        return true;
    // This reads the content a second time, after contentDigests, so forEachChunk must be able to
    // deliver the same bytes repeatedly.
    MdCtxPtr ctx(EVP_MD_CTX_new());
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, md, nullptr, X509_get0_pubkey(signerCert)) != 1)
        return false;
    content.forEachChunk([&](const uint8_t* p, size_t n) { EVP_DigestVerifyUpdate(ctx.get(), p, n); });
    const ASN1_OCTET_STRING* sig = CMS_SignerInfo_get0_signature(si);
    return EVP_DigestVerifyFinal(ctx.get(), ASN1_STRING_get0_data(sig), size_t(ASN1_STRING_length(sig))) == 1;
}

// The signer's certificate: from the message, else from the local store.
X509* signerCertificate(CMS_SignerInfo* si, STACK_OF(X509)* messageCerts, const LocalStore& store)
{
    // CMS_SignerInfo_cert_cmp returns 0 on a match. The certificate returned is borrowed from the
    // message's list or the store, so both must outlive its use; null means neither has it.
    for (int i = 0; messageCerts != nullptr && i < sk_X509_num(messageCerts); ++i)
        if (CMS_SignerInfo_cert_cmp(si, sk_X509_value(messageCerts, i)) == 0)
            return sk_X509_value(messageCerts, i);
    for (const X509Ptr& cert : store.certificates())
        if (CMS_SignerInfo_cert_cmp(si, cert.get()) == 0)
            return cert.get();
    return nullptr;
}

} // namespace

template <class Record>
VerifyOutcome verifySignatures(const Context& ctx, const Bytes& signedData, const Content* detachedData, uint32_t mask)
{
    VerifyOutcome outcome;
    BioPtr in(BIO_new_mem_buf(signedData.data(), int(signedData.size())));
    CmsPtr cms(d2i_CMS_bio(in.get(), nullptr));
    // Input that can't be parsed leaves entries in OpenSSL's error queue. The null test below is
    // enough to report it, as VCERT_E_NO_SIGNATURES.
    ERR_clear_error();
    STACK_OF(CMS_SignerInfo)* signers =
        cms && OBJ_obj2nid(CMS_get0_type(cms.get())) == NID_pkcs7_signed ? CMS_get0_SignerInfos(cms.get()) : nullptr;
    if (signers == nullptr || sk_CMS_SignerInfo_num(signers) == 0) {
        outcome.code = VCERT_E_NO_SIGNATURES;
        return outcome;
    }
    ASN1_OCTET_STRING** embedded = CMS_get0_content(cms.get());
    const bool hasEmbedded = embedded != nullptr && *embedded != nullptr;
    if (hasEmbedded)
        outcome.content.assign(ASN1_STRING_get0_data(*embedded),
                               ASN1_STRING_get0_data(*embedded) + ASN1_STRING_length(*embedded));
    // Detached data takes precedence when both kinds are present, though the embedded copy is
    // still handed back in the outcome.
    require(detachedData != nullptr || hasEmbedded, VCERT_E_INVALID_PARAMETER, "no data to check the signature of");
    const Content content =
        detachedData != nullptr ? *detachedData : Content::ofMemory(outcome.content.data(), outcome.content.size());

    const LocalStore store = ctx.local();
    CertsPtr messageCerts(CMS_get1_certs(cms.get()));
    const auto digests = contentDigests(content, signers);
    const int n = sk_CMS_SignerInfo_num(signers);
    outcome.result.count = uint32_t(n);
    // Zeroed memory leaves an item's certificate pointer null when no signer certificate is found.
    // The count is at least 1 here because an empty signer list has already returned.
    outcome.result.items = static_cast<TVerifyItem*>(std::calloc(size_t(n), sizeof(TVerifyItem)));
    bool allValid = true;
    for (int i = 0; i < n; ++i) {
        CMS_SignerInfo* si = sk_CMS_SignerInfo_value(signers, i);
        TVerifyItem& item = outcome.result.items[i];
        item.signTime = signingTime(si);
        X509* cert = signerCertificate(si, messageCerts.get(), store);
        // An unreadable key is caught first because contentMatches may need it. Without signed
        // attributes and without a certificate, contentMatches answers true although nothing could
        // be checked, and the next branch turns that into VCERT_S_SIGNER_UNKNOWN. The comma
        // expression attaches the certificate before verifying, since CMS_SignerInfo_verify needs
        // its public key. Signers without attributes skip that branch, as contentMatches has
        // already verified their signature.
        if (cert != nullptr && !publicKeyDecodes(cert))
            item.status = VCERT_E_KEY_UNREADABLE;
        else if (!contentMatches(si, cert, content, digests))
            item.status = VCERT_S_DATA_CHANGED;
        else if (cert == nullptr)
            item.status = VCERT_S_SIGNER_UNKNOWN;
        else if (CMS_signed_get_attr_count(si) >= 0 &&
                 (CMS_SignerInfo_set1_signer_cert(si, cert), CMS_SignerInfo_verify(si) != 1))
            item.status = VCERT_S_DATA_CHANGED;
        else
            item.status = signerStatusOf(verifyChain(store, cert, messageCerts.get(), true));
        if (cert != nullptr) {
            auto* record = static_cast<Record*>(std::calloc(1, sizeof(Record)));
            // A mask of 0 asks for all the fields.
            fillRecord(*record, cert, mask ? mask : VCERT_FIELDS_ALL);
            item.cert = record;
        }
        // One failing signer is enough to change the overall code: with statuses VCERT_OK and
        // VCERT_S_SIGNER_UNKNOWN the code is VCERT_E_SOME_SIGNATURES_INVALID, while both items are
        // still filled in.
        allValid = allValid && item.status == VCERT_OK;
        ERR_clear_error();
    }
    outcome.code = allValid ? VCERT_OK : VCERT_E_SOME_SIGNATURES_INVALID;
    return outcome;
}

// The template's body is visible only in this source file, so a further record type needs its own
// instantiation here or its callers won't link.
template VerifyOutcome verifySignatures<TCertificate>(const Context&, const Bytes&, const Content*, uint32_t);
template VerifyOutcome verifySignatures<TCertificateLegacy>(const Context&, const Bytes&, const Content*, uint32_t);

} // namespace talvpki
