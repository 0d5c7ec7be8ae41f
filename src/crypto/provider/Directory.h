#pragma once

// Fetching from outside: a URL's bytes (file://, http://, https:// through
// libcurl; ldap:// through libldap) and the binary values of an attribute in an
// LDAP directory.

#include "Ossl.h"

#include <string>
#include <vector>

namespace talvpki {

// The bytes a URL names. For an ldap:// URL, the first value of the attribute
// the URL names (or of attribute) under its base object.
// VCERT_E_CRL_FETCH_FAILED (with the reason as message) when it cannot be had.
Bytes fetchUrl(const std::string& url, const std::string& attribute);

// Every binary value of the attribute in the entries under the directory's
// base ("ldap://host[:port]/base") that match the filter. VCERT_E_LDAP when the
// directory cannot be searched.
std::vector<Bytes> ldapValues(const std::string& directory, const std::string& filter, const std::string& attribute);

} // namespace talvpki
