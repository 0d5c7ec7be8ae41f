/*
 * Talks to LDAP servers through the client library: splits addresses, opens and closes
 * connections, tests them and reads certificates page by page. A reader calls ConnectToLdap,
 * passes the handle and the base it returned to ReadLdapCertificates and ends with DisconnectLdap.
 * Library codes become ELDAP exceptions through LdapCheck, while PingLdap turns every failure into
 * false.
 */
#include "crypto/LdapClient.h"

#include <ldap.h>

#include <mutex>

namespace {

// Entries requested per page of the search.
const int kPageSize = 50;
const char kCertificateAttribute[] = "userCertificate;binary";
const char kCertificateFilter[] = "(userCertificate;binary=*)";

// The URI of a host: its own port when it names one, else 389.
QByteArray hostUri(const QString& host)
{
    const QString withPort = host.contains(QLatin1Char(':')) ? host : host + QStringLiteral(":389");
    return (QStringLiteral("ldap://") + withPort).toUtf8();
}

// The handle of the host, or null when none can be made.
LDAP* openHandle(const QString& host)
{
    LDAP* ld = nullptr;
    // This only prepares the handle and doesn't contact the server; an unreachable host shows up
    // at the bind.
    if (ldap_initialize(&ld, hostUri(host).constData()) != LDAP_SUCCESS)
        return nullptr;
    return ld;
}

int setVersion3(LDAP* ld)
{
    // Must be set before the bind. Paged search relies on a control, and controls exist only from
    // version 3 on.
    const int version = LDAP_VERSION3;
    return ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
}

int bindAnonymously(LDAP* ld)
{
    // A simple bind with no name and an empty password is an anonymous one.
    berval empty{0, nullptr};
    return ldap_sasl_bind_s(ld, nullptr, LDAP_SASL_SIMPLE, &empty, nullptr, nullptr, nullptr);
}

// Frees what one page of the search holds.
struct PageResources {
    LDAPControl* pageControl = nullptr;
    LDAPMessage* result = nullptr;
    LDAPControl** serverControls = nullptr;
    // Runs at the end of each page and also when a check throws in the middle of one, so the page
    // loop needs no cleanup of its own for these.
    ~PageResources()
    {
        if (serverControls != nullptr)
            ldap_controls_free(serverControls);
        if (result != nullptr)
            ldap_msgfree(result);
        if (pageControl != nullptr)
            ldap_control_free(pageControl);
    }
};

// The values of the certificate attribute of every entry of a page.
void collectCertificates(LDAP* ld, LDAPMessage* result, const TCertificateParser& parse, TRovuriroCertificates& list)
{
    for (LDAPMessage* entry = ldap_first_entry(ld, result); entry != nullptr; entry = ldap_next_entry(ld, entry)) {
        BerElement* ber = nullptr;
        for (char* attribute = ldap_first_attribute(ld, entry, &ber); attribute != nullptr;
             attribute = ldap_next_attribute(ld, entry, ber)) {
            // Attribute names are case-insensitive in LDAP, so the server may return another
            // spelling.
            const bool wanted = QString::fromUtf8(attribute).compare(QLatin1String(kCertificateAttribute),
                                                                     Qt::CaseInsensitive) == 0;
            // Other attributes get null here, which makes the loop below do nothing.
            berval** values = wanted ? ldap_get_values_len(ld, entry, attribute) : nullptr;
            // The name is a copy made by the library and is no longer needed once the values are
            // fetched.
            ldap_memfree(attribute);
            try {
                for (int i = 0; values != nullptr && values[i] != nullptr; ++i) {
                    // The block points into the library's buffer without copying, so the values
                    // may be freed only after the parser is done with them.
                    TMemBlk blk{quint32(values[i]->bv_len), reinterpret_cast<uint8_t*>(values[i]->bv_val)};
                    list.Add(parse(blk));
                }
            } catch (...) {
                // The parser or the list may throw; the values and the attribute cursor are
                // released before the exception goes on.
                ldap_value_free_len(values);
                if (ber != nullptr)
                    ber_free(ber, 0);
                throw;
            }
            ldap_value_free_len(values);
        }
        // The 0 frees the cursor but not the buffer under it, which belongs to the message.
        if (ber != nullptr)
            ber_free(ber, 0);
    }
}

} // namespace

void LoadLDAPDLL()
{
    // The client library sets itself up on first use, which is not safe from
    // two threads at once: do it here, once.
    static std::once_flag once;
    // Reading an option without a handle is enough to trigger the library's global setup; the
    // value itself is unused.
    std::call_once(once, [] {
        int version = 0;
        ldap_get_option(nullptr, LDAP_OPT_PROTOCOL_VERSION, &version);
    });
}

void LdapCheck(int code)
{
    if (code != LDAP_SUCCESS)
        throw ELDAP(QString::fromUtf8(ldap_err2string(code)));
}

void SplitLdapUrl(const QString& address, QString& scheme, QString& host, QString& base)
{
    const qsizetype schemeEnd = address.indexOf(QStringLiteral("://"));
    scheme = schemeEnd < 0 ? QString() : address.left(schemeEnd);
    const QString rest = schemeEnd < 0 ? address : address.mid(schemeEnd + 3);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    host = slash < 0 ? rest : rest.left(slash);
    base = slash < 0 ? QString() : rest.mid(slash + 1);
}

// The caller owns the returned handle and must pass it to DisconnectLdap. The host and base are
// filled in even when connecting fails afterwards.
LDAP* ConnectToLdap(const QString& address, QString& host, QString& base)
{
    LoadLDAPDLL();
    QString scheme;
    SplitLdapUrl(address, scheme, host, base);
    LDAP* ld = openHandle(host);
    if (ld == nullptr)
        throw ELDAP(QStringLiteral("Не удалось открыть LDAP справочник(") + host + QStringLiteral(", ") +
                    QStringLiteral("389") + QStringLiteral(")"));
    try {
        LdapCheck(setVersion3(ld));
        LdapCheck(bindAnonymously(ld));
    } catch (...) {
        // The caller never receives the handle on this path, so it is released here.
        DisconnectLdap(ld);
        throw;
    }
    return ld;
}

void DisconnectLdap(LDAP* ld)
{
    if (ld != nullptr)
        ldap_unbind_ext_s(ld, nullptr, nullptr);
}

bool PingLdap(const QString& address)
{
    try {
        LoadLDAPDLL();
        QString scheme, host, base;
        SplitLdapUrl(address, scheme, host, base);
        LDAP* ld = openHandle(host);
        if (ld == nullptr)
            return false;
        // Codes are compared instead of checked by exception, so the handle is released on either
        // outcome. The bind is skipped if the version cannot be set.
        const bool alive = setVersion3(ld) == LDAP_SUCCESS && bindAnonymously(ld) == LDAP_SUCCESS;
        DisconnectLdap(ld);
        return alive;
    } catch (...) {
        return false;
    }
}

// Certificates are added as pages arrive, so a failure on a later page leaves the earlier ones in
// the list.
void ReadLdapCertificates(LDAP* ld, const QString& base, const TCertificateParser& parse, TRovuriroCertificates& list)
{
    const QByteArray baseDn = base.toUtf8();
    // The library takes non-const strings, hence a local array instead of the shared constant.
    char attribute[] = "userCertificate;binary";
    char* attributes[] = {attribute, nullptr};
    // The server's bookmark between pages; null asks for the first one. With 120 entries and full
    // pages, the answers hold 50, 50 and 20, and the last brings an empty cookie that ends the
    // loop.
    berval* cookie = nullptr;
    try {
        do {
            PageResources page;
            // The 1 marks the control as critical: a server that cannot page must refuse the
            // search rather than ignore the control.
            LdapCheck(ldap_create_page_control(ld, kPageSize, cookie, 1, &page.pageControl));
            LDAPControl* serverControls[] = {page.pageControl, nullptr};
            LDAPControl* clientControls[] = {nullptr};
            // Up to 300 seconds for each page, not for the whole read.
            timeval timeout{300, 0};
            LdapCheck(ldap_search_ext_s(ld, baseDn.constData(), LDAP_SCOPE_SUBTREE, kCertificateFilter, attributes, 0,
                                        serverControls, clientControls, &timeout, LDAP_NO_LIMIT, &page.result));
            collectCertificates(ld, page.result, parse, list);
            int code = LDAP_SUCCESS;
            // The final 0 keeps the message alive, since PageResources frees it.
            LdapCheck(ldap_parse_result(ld, page.result, &code, nullptr, nullptr, nullptr, &page.serverControls, 0));
            // The old cookie has served in this page's request and must go before a new one takes
            // its place.
            if (cookie != nullptr) {
                ber_bvfree(cookie);
                cookie = nullptr;
            }
            // Without the paging answer there is no telling whether more entries follow, so the
            // read fails instead of ending early.
            LDAPControl* response = ldap_control_find(LDAP_CONTROL_PAGEDRESULTS, page.serverControls, nullptr);
            if (response == nullptr)
                LdapCheck(LDAP_CONTROL_NOT_FOUND);
            // Allocated by the library's own allocator because ber_bvfree releases both the
            // structure and its value.
            cookie = static_cast<berval*>(ber_memcalloc(1, sizeof(berval)));
            ber_int_t estimate = 0;
            LdapCheck(ldap_parse_pageresponse_control(ld, response, &estimate, cookie));
        } while (cookie != nullptr && cookie->bv_val != nullptr && cookie->bv_len > 0);
    } catch (...) {
        if (cookie != nullptr)
            ber_bvfree(cookie);
        throw;
    }
    // The empty cookie of the last page is still an allocated structure.
    if (cookie != nullptr)
        ber_bvfree(cookie);
}
