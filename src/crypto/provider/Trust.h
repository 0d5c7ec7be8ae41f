#pragma once

// The trust of the local store: its root CA certificates are the trust
// anchors, its other certificates help to build chains, and its revocation
// lists decide whether a chain's certificates are revoked.

#include "LocalStore.h"

namespace talvpki {

// Builds and checks the certificate's chain now. untrusted may add
// certificates that came with a message. With crls, every certificate of the
// chain needs a current list of its issuer in the store. Answers OpenSSL's
// verification result (X509_V_OK when the chain holds).
int verifyChain(const LocalStore& store, X509* cert, STACK_OF(X509)* untrusted, bool crls);

// A signature status of a chain's result: 0, or one of the VCERT_S_ codes.
uint32_t signerStatusOf(int x509Result);

} // namespace talvpki
