#pragma once

// Changes of the local store through the library: certificates that chain to
// its CAs, revocation lists of its CAs, and the refresh of those lists from
// their distribution points.

#include "Context.h"

#include <string>

namespace talvpki {

// Adds a certificate. Already present is success; VCERT_E_CERT_EXPIRED for one
// outside its validity, VCERT_E_CHAIN_UNTRUSTED for one that does not chain to a CA of the store.
void addCertificate(const Context& ctx, const Bytes& encoded);

// Adds a revocation list of a CA of the store, in place of the one it had.
// VCERT_E_CRL_OLDER when the stored list was issued later; VCERT_E_CHAIN_UNTRUSTED
// when no CA of the store issued it; VCERT_E_CRL_INVALID when its signature fails.
void addCrl(const Context& ctx, const Bytes& encoded);

// Fetches the revocation list of every CA of the store from the distribution
// points that the certificates it issued name (file, http(s) or ldap URLs), or,
// when they name none, from the context's LDAP directory, and keeps each list
// that is newer than the stored one. Every CA is tried; a failure answers
// VCERT_E_CRL_FETCH_FAILED with the reasons, one line per CA, as message.
void updateCrls(const Context& ctx);

} // namespace talvpki
