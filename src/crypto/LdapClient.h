#pragma once

#include "core/Exceptions.h"

#include "crypto/RovuriroCertificate.h"

#include <QString>

#include <functional>
#include <memory>

typedef struct ldap LDAP;

// Anonymous, paged searches of LDAP certificate directories over OpenLDAP's
// client library. A directory's address is "ldap://" + host + "/" + the base
// of the search; a host without ":port" is reached on port 389.

// A failure of the LDAP client, with its text.
ZELT_DECLARE_EXCEPTION(ELDAP, Exception);

// Prepares the client library once per process; later calls do nothing.
void LoadLDAPDLL();
// Nothing for 0 (LDAP_SUCCESS); otherwise ELDAP with the library's text for the code.
void LdapCheck(int code);
// The scheme (before the first "://", else empty), the host and the base (after
// the first "/" of the rest, else empty).
void SplitLdapUrl(const QString& address, QString& scheme, QString& host, QString& base);
// An anonymous connection (protocol 3) to the address's host; answers the host
// and the base. ELDAP "Не удалось открыть LDAP справочник(<host>, 389)" when no
// handle can be made; a failed bind closes the connection and raises ELDAP.
LDAP* ConnectToLdap(const QString& address, QString& host, QString& base);
// Closes a connection.
void DisconnectLdap(LDAP* ld);
// Whether the address's host accepts an anonymous bind; never raises.
bool PingLdap(const QString& address);
// Decodes one certificate's bytes.
using TCertificateParser = std::function<TRovuriroCertificatePtr(const TMemBlk&)>;
// Reads every "userCertificate;binary" value under the base in pages of 50
// (server-side paging, 300 s per page) and appends each, decoded, to the list.
void ReadLdapCertificates(LDAP* ld, const QString& base, const TCertificateParser& parse, TRovuriroCertificates& list);
