#include "Trust.h"

#include "CertInfo.h"
#include "crypto/VcertAbi.h"

#include <openssl/err.h>
#include <openssl/x509_vfy.h>

namespace talvpki {

int verifyChain(const LocalStore& store, X509* cert, STACK_OF(X509)* untrusted, bool crls)
{
    StorePtr trust(X509_STORE_new());
    CertListPtr helpers(sk_X509_new_null());
    // The roots of the store are its trust anchors; its other certificates
    // (intermediate CAs among them) only help to build the chain to a root, so that
    // every issuer of the chain, up to the root, needs its current list.
    for (const X509Ptr& c : store.certificates()) {
        if (isCa(c.get()) && isSelfSigned(c.get()))
            X509_STORE_add_cert(trust.get(), c.get());
        else
            sk_X509_push(helpers.get(), c.get());
    }
    for (int i = 0; untrusted != nullptr && i < sk_X509_num(untrusted); ++i)
        sk_X509_push(helpers.get(), sk_X509_value(untrusted, i));
    if (crls)
        for (const CrlPtr& crl : store.crls())
            X509_STORE_add_crl(trust.get(), crl.get());
    if (crls)
        X509_STORE_set_flags(trust.get(), X509_V_FLAG_CRL_CHECK | X509_V_FLAG_CRL_CHECK_ALL);

    StoreCtxPtr ctx(X509_STORE_CTX_new());
    if (!X509_STORE_CTX_init(ctx.get(), trust.get(), cert, helpers.get()))
        return X509_V_ERR_UNSPECIFIED;
    const int ok = X509_verify_cert(ctx.get());
    const int result = ok == 1 ? X509_V_OK : X509_STORE_CTX_get_error(ctx.get());
    ERR_clear_error();
    return result;
}

uint32_t signerStatusOf(int x509Result)
{
    switch (x509Result) {
    case X509_V_OK:
        return VCERT_OK;
    case X509_V_ERR_CERT_REVOKED:
        return VCERT_S_SIGNER_REVOKED;
    case X509_V_ERR_UNABLE_TO_GET_CRL:
    case X509_V_ERR_UNABLE_TO_GET_CRL_ISSUER:
    case X509_V_ERR_CRL_HAS_EXPIRED:
    case X509_V_ERR_CRL_NOT_YET_VALID:
    case X509_V_ERR_CRL_SIGNATURE_FAILURE:
    case X509_V_ERR_ERROR_IN_CRL_LAST_UPDATE_FIELD:
    case X509_V_ERR_ERROR_IN_CRL_NEXT_UPDATE_FIELD:
        return VCERT_S_CRL_MISSING;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return VCERT_S_CERT_EXPIRED;
    default:
        return VCERT_S_CHAIN_UNTRUSTED;
    }
}

} // namespace talvpki
