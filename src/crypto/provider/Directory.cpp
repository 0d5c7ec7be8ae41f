/*
 * Fetches bytes by two routes: addresses beginning with "ldap" go to the LDAP search, the rest to
 * libcurl. The search serves both public functions, with base scope for a single URL and subtree
 * scope for a directory. The caller's failure code is passed down through it to the connection, so
 * the same LDAP error is reported as a failed fetch or a failed directory search. The LDAP handles
 * have owners, which free them when require throws.
 */
#include "Directory.h"

#include "crypto/VcertAbi.h"

#include <curl/curl.h>
#include <ldap.h>

#include <strings.h>

#include <mutex>

namespace talvpki {

namespace {

// Called by libcurl for each piece received; returning any other count than the one given would
// abort the transfer.
size_t appendBytes(char* data, size_t size, size_t count, void* target)
{
    auto* bytes = static_cast<Bytes*>(target);
    bytes->insert(bytes->end(), data, data + size * count);
    return size * count;
}

Bytes fetchWithCurl(const std::string& url)
{
    static std::once_flag once;
    // The global setup must come before the first handle, and call_once makes threads that arrive
    // together wait for it.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    require(curl != nullptr, VCERT_E_CRL_FETCH_FAILED, "libcurl did not start");
    Bytes bytes;
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &bytes);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    // Makes an HTTP status of 400 or above a failure; otherwise the server's error page would be
    // returned as the data.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "file,http,https");
    const CURLcode rc = curl_easy_perform(curl);
    // Freed before the check below, which may throw. The error text is in a local array and
    // outlives the handle.
    curl_easy_cleanup(curl);
    // The array starts zeroed, so an empty text means libcurl gave no detail and the general
    // message for the code is used.
    require(rc == CURLE_OK, VCERT_E_CRL_FETCH_FAILED, *error ? error : curl_easy_strerror(rc));
    return bytes;
}

struct LdapConnection {
    LDAP* ld = nullptr;
    ~LdapConnection()
    {
        if (ld != nullptr)
            ldap_unbind_ext_s(ld, nullptr, nullptr);
    }
};

// An anonymous connection to the server of an LDAP URL.
void connect(LdapConnection& conn, const LDAPURLDesc* url, uint32_t failure)
{
    std::string server = url->lud_scheme ? url->lud_scheme : "ldap";
    server.append("://").append(url->lud_host ? url->lud_host : "");
    if (url->lud_port)
        server.append(":").append(std::to_string(url->lud_port));
    int rc = ldap_initialize(&conn.ld, server.c_str());
    require(rc == LDAP_SUCCESS, failure, ldap_err2string(rc));
    const int version = LDAP_VERSION3;
    // The version is set before the bind, which is sent with it.
    ldap_set_option(conn.ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    timeval timeout{10, 0};
    ldap_set_option(conn.ld, LDAP_OPT_NETWORK_TIMEOUT, &timeout);
    berval anonymous{0, nullptr};
    rc = ldap_sasl_bind_s(conn.ld, nullptr, LDAP_SASL_SIMPLE, &anonymous, nullptr, nullptr, nullptr);
    require(rc == LDAP_SUCCESS, failure, ldap_err2string(rc));
}

// An attribute or filter written in the URL wins over the argument, while the scope comes from the
// argument even if the URL names one. The base is the URL's, or the empty name when it has none.
std::vector<Bytes> search(const std::string& urlText, const std::string& filter, const std::string& attribute,
                          int scope, uint32_t failure)
{
    LDAPURLDesc* url = nullptr;
    require(ldap_url_parse(urlText.c_str(), &url) == LDAP_URL_SUCCESS, failure, "bad LDAP address " + urlText);
    std::unique_ptr<LDAPURLDesc, void (*)(LDAPURLDesc*)> urlOwner(url, ldap_free_urldesc);
    LdapConnection conn;
    connect(conn, url, failure);
    const std::string attr = url->lud_attrs && url->lud_attrs[0] ? url->lud_attrs[0] : attribute;
    char* attrs[] = {const_cast<char*>(attr.c_str()), nullptr};
    LDAPMessage* result = nullptr;
    timeval timeout{60, 0};
    const int rc = ldap_search_ext_s(conn.ld, url->lud_dn ? url->lud_dn : "", scope,
                                     url->lud_filter ? url->lud_filter : filter.c_str(), attrs, 0, nullptr, nullptr,
                                     &timeout, 0, &result);
    // Owned before the result code is checked, because a failed search can still leave a message
    // to free.
    std::unique_ptr<LDAPMessage, int (*)(LDAPMessage*)> resultOwner(result, ldap_msgfree);
    // A base that does not exist counts as an empty result: ldapValues then returns no values, and
    // fetchUrl raises its own failure.
    require(rc == LDAP_SUCCESS || rc == LDAP_NO_SUCH_OBJECT, failure, ldap_err2string(rc));
    std::vector<Bytes> values;
    for (LDAPMessage* e = ldap_first_entry(conn.ld, result); e != nullptr; e = ldap_next_entry(conn.ld, e)) {
        BerElement* ber = nullptr;
        for (char* a = ldap_first_attribute(conn.ld, e, &ber); a != nullptr; a = ldap_next_attribute(conn.ld, e, ber)) {
            // Letter case is ignored, since the server may spell the attribute's name differently
            // from the request.
            if (::strcasecmp(a, attr.c_str()) == 0) {
                // Values are taken with their lengths because binary data may contain zero bytes.
                berval** vals = ldap_get_values_len(conn.ld, e, a);
                for (int i = 0; vals != nullptr && vals[i] != nullptr; ++i)
                    values.emplace_back(reinterpret_cast<uint8_t*>(vals[i]->bv_val),
                                        reinterpret_cast<uint8_t*>(vals[i]->bv_val) + vals[i]->bv_len);
                ldap_value_free_len(vals);
            }
            ldap_memfree(a);
        }
        // The 0 frees the cursor but not the buffer under it, which belongs to the result message.
        ber_free(ber, 0);
    }
    return values;
}

} // namespace

Bytes fetchUrl(const std::string& url, const std::string& attribute)
{
    if (::strncasecmp(url.c_str(), "ldap", 4) == 0) {
        std::vector<Bytes> values = search(url, "(objectClass=*)", attribute, LDAP_SCOPE_BASE, VCERT_E_CRL_FETCH_FAILED);
        require(!values.empty(), VCERT_E_CRL_FETCH_FAILED, "nothing at " + url);
        return values.front();
    }
    return fetchWithCurl(url);
}

// An empty answer means that nothing matched; a failed search throws.
std::vector<Bytes> ldapValues(const std::string& directory, const std::string& filter, const std::string& attribute)
{
    return search(directory, filter, attribute, LDAP_SCOPE_SUBTREE, VCERT_E_LDAP);
}

} // namespace talvpki
