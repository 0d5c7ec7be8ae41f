// The engine interface is deprecated in OpenSSL 3 but is the one through which
// Debian ships the GOST algorithms.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "Algorithms.h"

#include "crypto/VcertAbi.h"

#include <openssl/engine.h>
#include <openssl/err.h>
#include <openssl/objects.h>

#include <mutex>

namespace talvpki {

bool ensureGostEngine()
{
    static std::once_flag once;
    static bool loaded = false;
    std::call_once(once, [] {
        ENGINE_load_builtin_engines();
        ENGINE* e = ENGINE_by_id("gost");
        if (e == nullptr) {
            ERR_clear_error();
            return;
        }
        if (ENGINE_init(e) && ENGINE_set_default(e, ENGINE_METHOD_ALL))
            loaded = true;
        // The engine stays loaded for the process: its methods are in use by every key it made.
        ENGINE_free(e);
        ERR_clear_error();
    });
    return loaded;
}

namespace {

// The NID of the algorithm a certificate's key is for, from its identifier.
int keyAlgorithm(const X509* cert)
{
    ASN1_OBJECT* algorithm = nullptr;
    if (X509_PUBKEY_get0_param(&algorithm, nullptr, nullptr, nullptr, X509_get_X509_PUBKEY(cert)) != 1)
        return NID_undef;
    return OBJ_obj2nid(algorithm);
}

} // namespace

KeyFamily keyFamily(const X509* cert)
{
    switch (keyAlgorithm(cert)) {
    case NID_id_GostR3410_2001:
        return KeyFamily::Gost2001;
    case NID_id_GostR3410_2012_256:
    case NID_id_GostR3410_2012_512:
        return KeyFamily::Gost2012;
    case NID_rsaEncryption:
        return KeyFamily::Rsa;
    default:
        return KeyFamily::Other;
    }
}

std::string algorithmName(const X509* cert)
{
    switch (keyFamily(cert)) {
    case KeyFamily::Gost2001:
        return "GOST R 34.10-2001";
    case KeyFamily::Gost2012:
        return "GOST R 34.10-2012";
    case KeyFamily::Rsa:
        return "RSA";
    case KeyFamily::Other:
        break;
    }
    const char* sn = OBJ_nid2sn(keyAlgorithm(cert));
    return sn != nullptr ? sn : "";
}

bool publicKeyDecodes(const X509* cert)
{
    // A key that does not decode leaves its reason on the error queue, which
    // is not this question's answer.
    ERR_set_mark();
    const bool decodes = X509_get0_pubkey(cert) != nullptr;
    ERR_pop_to_mark();
    return decodes;
}

EVP_PKEY* publicKey(const X509* cert)
{
    require(publicKeyDecodes(cert), VCERT_E_KEY_UNREADABLE, "the certificate's public key does not decode");
    return X509_get0_pubkey(cert);
}

const EVP_MD* contextDigest(KeyFamily family)
{
    const bool gost = family == KeyFamily::Gost2001 || family == KeyFamily::Gost2012;
    if (gost)
        ensureGostEngine();
    const EVP_MD* md = gost ? EVP_get_digestbyname("md_gost94") : EVP_sha256();
    require(md != nullptr, VCERT_E_UNSUPPORTED_ALGORITHM, "GOST R 34.11-94 is not available");
    return md;
}

const EVP_CIPHER* envelopeCipher(bool anyGostRecipient)
{
    if (!anyGostRecipient)
        return EVP_aes_256_cbc();
    ensureGostEngine();
    const EVP_CIPHER* cipher = EVP_get_cipherbyname("gost89");
    require(cipher != nullptr, VCERT_E_UNSUPPORTED_ALGORITHM, "GOST 28147-89 is not available");
    return cipher;
}

} // namespace talvpki
