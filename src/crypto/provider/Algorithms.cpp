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

KeyFamily keyFamily(const EVP_PKEY* key)
{
    switch (EVP_PKEY_get_base_id(key)) {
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

std::string algorithmName(const EVP_PKEY* key)
{
    switch (keyFamily(key)) {
    case KeyFamily::Gost2001:
        return "GOST R 34.10-2001";
    case KeyFamily::Gost2012:
        return "GOST R 34.10-2012";
    case KeyFamily::Rsa:
        return "RSA";
    case KeyFamily::Other:
        break;
    }
    const char* sn = OBJ_nid2sn(EVP_PKEY_get_base_id(key));
    return sn != nullptr ? sn : "";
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
