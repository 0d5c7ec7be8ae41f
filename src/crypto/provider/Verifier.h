#pragma once

// Checking: one status, signing time and signer per signature of a CMS
// SignedData. A signature is valid (status 0) only when the data is unchanged,
// its signer's certificate is known (carried by the message or in the local
// store), chains to a CA of the local store, is not revoked, and every issuer of
// the chain has a current revocation list in the store.

#include "Content.h"
#include "Context.h"

namespace talvpki {

// What a check found.
struct VerifyOutcome {
    uint32_t code = VCERT_OK; // 0, VCERT_E_SOME_SIGNATURES_INVALID or VCERT_E_NO_SIGNATURES
    TVerifyResult result{0, nullptr};
    Bytes content;            // the signed data, when it travels inside the signature
};

// Checks the signatures of the encoded SignedData. detachedData is the data of
// a detached signature (null when it travels inside). The result's items and
// their certificate records (of the generation Record) are malloc'd.
template <class Record>
VerifyOutcome verifySignatures(const Context& ctx, const Bytes& signedData, const Content* detachedData,
                               uint32_t mask);

} // namespace talvpki
