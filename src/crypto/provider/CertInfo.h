#pragma once

// What the provider reads out of a certificate: the texts and times of the
// certificate record (UTF-8 here; the record layer turns them into ANSI), its
// revocation-list addresses, and the parsing of certificates and lists.

#include "Ossl.h"

#include <map>
#include <string>
#include <vector>

namespace talvpki {

// A distinguished name as text: "SN=value" for each entry in the certificate's
// order, joined by ", " (for example "C=RU, O=Депозитарий, CN=Иванов").
std::string nameText(const X509_NAME* name);
// The serial number in upper-case hexadecimal.
std::string serialText(const X509* cert);
// The subject key identifier in upper-case hexadecimal; the SHA-1 of the public
// key when the certificate has none.
std::string keyIdText(const X509* cert);
// The certificate's SHA-1 thumbprint.
Bytes certHash(const X509* cert);
// The DER encoding.
Bytes certDer(const X509* cert);
// Seconds since 1970-01-01 UTC of an ASN.1 time (0 when absent or unreadable).
uint32_t unixTime(const ASN1_TIME* time);
// The private key's period: the privateKeyUsagePeriod extension's bounds, each
// falling back to the certificate's validity.
void privateKeyPeriod(const X509* cert, uint32_t& notBefore, uint32_t& notAfter);
// The key usage as TKeyUsage bits (0 digital signature ... 8 decipher only).
uint16_t keyUsageBits(const X509* cert);
// The entries of a name by short name ("SN", "GN", "O" ...), the first of each.
std::map<std::string, std::string> nameEntries(const X509_NAME* name);
// True for a certificate authority (basic constraints CA).
bool isCa(X509* cert);
// True when the certificate names itself as issuer and its signature checks with its own key.
bool isSelfSigned(X509* cert);
// The URIs of the certificate's CRL distribution points, in order.
std::vector<std::string> crlDistributionPoints(X509* cert);

// A certificate from DER or PEM bytes; VCERT_E_BAD_FORMAT when it is neither.
X509Ptr parseCertificate(const uint8_t* data, size_t size);
// A revocation list from DER or PEM bytes; VCERT_E_BAD_FORMAT when it is neither.
CrlPtr parseCrl(const uint8_t* data, size_t size);

// The UTF-8 text of an ASN.1 string ("" when it cannot be converted).
std::string asn1Text(const ASN1_STRING* text);
// The dotted form of an object identifier.
std::string oidText(const ASN1_OBJECT* obj);

// Upper-case hexadecimal of bytes.
std::string hexText(const uint8_t* data, size_t size);
// Case-insensitive equality of two ASCII texts (hexadecimal identifiers).
bool equalNoCase(const std::string& a, const std::string& b);

} // namespace talvpki
