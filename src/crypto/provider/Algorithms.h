#pragma once

// The algorithms of the provider: GOST R 34.10 keys through the gost engine,
// RSA natively, and what follows from a key's algorithm (its name in the
// certificate record, the hash of the context, the content cipher).

#include "Ossl.h"

#include <string>

namespace talvpki {

// Loads the gost engine once per process and makes it the default for its
// algorithms; answers whether it is there. RSA works without it.
bool ensureGostEngine();

// The kind of a key.
enum class KeyFamily { Gost2001, Gost2012, Rsa, Other };

// The kind of a certificate's key, as its algorithm identifier names it: known
// whether or not the key itself decodes.
KeyFamily keyFamily(const X509* cert);
// "GOST R 34.10-2001", "GOST R 34.10-2012", "RSA", or the short name of the
// key's algorithm ("" for one OpenSSL does not know).
std::string algorithmName(const X509* cert);
// A certificate parses whatever the bits of its public key hold: the key is
// decoded only when it is used. True when it decodes.
bool publicKeyDecodes(const X509* cert);
// The certificate's public key; VCERT_E_KEY_UNREADABLE when it does not decode.
EVP_PKEY* publicKey(const X509* cert);
// The hash of a context whose own key has this family: GOST R 34.11-94 for GOST
// keys, SHA-256 for RSA. VCERT_E_UNSUPPORTED_ALGORITHM when it is not available.
const EVP_MD* contextDigest(KeyFamily family);
// The content cipher of an envelope: GOST 28147-89 when any recipient holds a
// GOST key, AES-256 (CBC) otherwise.
const EVP_CIPHER* envelopeCipher(bool anyGostRecipient);

} // namespace talvpki
