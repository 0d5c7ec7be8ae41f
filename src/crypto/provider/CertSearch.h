#pragma once

// Which certificates a search or an identifier names.

#include "Ossl.h"
#include "crypto/VcertAbi.h"

#include <string>

namespace talvpki {

// True when every field that the template's mask names equals the
// certificate's (hexadecimal identifiers without regard to case; each extended
// key usage of the template must be among the certificate's).
template <class Record>
bool templateMatches(const Record& templ, X509* cert);

// True when no identifier is given (null, or kind 0 without texts).
bool idEmpty(const TCertId* id);
// True when the identifier names this certificate (alias: the entry's alias, UTF-8).
bool idMatches(const TCertId& id, X509* cert, const std::string& alias);

} // namespace talvpki
