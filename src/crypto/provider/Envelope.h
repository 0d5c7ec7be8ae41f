#pragma once

// Encryption: a CMS EnvelopedData for the recipients' certificates (GOST
// 28147-89 when a recipient holds a GOST key, AES-256 otherwise) that also
// carries the sender's certificate in its originator information, so that
// the recipient learns who encrypted it; and decryption with an own key.

#include "Context.h"

#include <string>
#include <vector>

namespace talvpki {

// Encrypts the file for the recipients; sender is the certificate to name as
// sender (may be null).
void encryptFile(const std::vector<X509*>& recipients, X509* sender, const std::string& inFile,
                 const std::string& outFile);

// Decrypts the file with the own key the identifier names (any own key when
// none), writing the data only on success; answers the sender's certificate
// when the envelope names one. VCERT_E_NOT_RECIPIENT when no own key opens it.
X509Ptr decryptFile(const Context& ctx, const TCertId* id, const std::string& inFile, const std::string& outFile);

} // namespace talvpki
