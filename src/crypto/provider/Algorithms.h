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

KeyFamily keyFamily(const EVP_PKEY* key);
// "GOST R 34.10-2001", "GOST R 34.10-2012", "RSA", or the key type's short name.
std::string algorithmName(const EVP_PKEY* key);
// The hash of a context whose own key has this family: GOST R 34.11-94 for GOST
// keys, SHA-256 for RSA. VCERT_E_UNSUPPORTED_ALGORITHM when it is not available.
const EVP_MD* contextDigest(KeyFamily family);
// The content cipher of an envelope: GOST 28147-89 when any recipient holds a
// GOST key, AES-256 (CBC) otherwise.
const EVP_CIPHER* envelopeCipher(bool anyGostRecipient);

} // namespace talvpki
