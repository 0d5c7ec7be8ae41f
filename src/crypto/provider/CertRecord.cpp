/*
 * Copies the parts of a certificate that a mask asks for into a C record of malloc'd texts, arrays
 * and blocks, and releases them again. fillRecord takes each value from the CertInfo readers or an
 * extension decoder, converts free text to ANSI and notes in fields what it handled. freeRecord
 * walks the same pointers and relies on null for those left unfilled, so a new pointer field needs
 * a line in both. recordCertificate goes the other way and parses the encoded block back into a
 * certificate. One set of templates serves both record layouts, with small overloads covering
 * where they differ.
 */
#include "CertRecord.h"

#include "Algorithms.h"
#include "CertInfo.h"
#include "Codec.h"

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <cstring>

namespace talvpki {

// Readers of a record must take null as the empty text. The copy comes from malloc, which is why
// records are released with free.
char* dupText(const std::string& text) { return text.empty() ? nullptr : ::strdup(text.c_str()); }

namespace {

// For texts that may hold Cyrillic. Hexadecimal and dotted identifiers are plain ASCII and go
// straight to dupText.
char* ansi(const std::string& utf8) { return dupText(utf8ToAnsi(utf8)); }

TMemBlk dupBlock(const Bytes& bytes)
{
    // An empty block still asks for one byte, because malloc(0) may return null; its size stays 0.
    TMemBlk blk{uint32_t(bytes.size()), static_cast<uint8_t*>(std::malloc(bytes.size() ? bytes.size() : 1))};
    if (!bytes.empty())
        std::memcpy(blk.data, bytes.data(), bytes.size());
    return blk;
}

void freeText(const char*& text)
{
    std::free(const_cast<char*>(text));
    // Clearing the pointer makes a second call harmless, as free accepts null.
    text = nullptr;
}

// These overloads let one template fill and free both layouts: TAltName wraps the legacy block and
// adds a common name, and for the legacy block the common name calls do nothing.
TAltNameLegacy& names(TAltNameLegacy& block) { return block; }
TAltNameLegacy& names(TAltName& block) { return block.names; }
void setCommonName(TAltNameLegacy&, const std::string&) {}
void setCommonName(TAltName& block, const std::string& cn) { block.commonName = ansi(cn); }
void freeCommonName(TAltNameLegacy&) {}
void freeCommonName(TAltName& block) { freeText(block.commonName); }

// The holder's names of a distinguished name. The surname field carries the
// surname followed by the given names, as the holder is addressed.
template <class AltName>
void fillAltName(AltName& block, const X509_NAME* name)
{
    auto entries = nameEntries(name);
    TAltNameLegacy& n = names(block);
    // Indexing the map with a missing key yields "", which ends as a null field. SN=A with GN=B
    // gives "A B"; GN=B alone gives "B" without a leading space.
    std::string surname = entries["SN"];
    if (!entries["GN"].empty())
        surname.append(surname.empty() ? "" : " ").append(entries["GN"]);
    // The keys must be OpenSSL's short names, exact in case. The values come from the
    // distinguished name, not from an alternative name extension, so dnsName, uri and ipAddress
    // stay null.
    n.email = ansi(entries["emailAddress"]);
    n.organization = ansi(entries["O"]);
    n.organizationUnit = ansi(entries["OU"]);
    n.surname = ansi(surname);
    n.givenName = ansi(entries["GN"]);
    n.title = ansi(entries["title"]);
    n.locality = ansi(entries["L"]);
    n.stateOrProvince = ansi(entries["ST"]);
    n.country = ansi(entries["C"]);
    n.street = ansi(entries["street"]);
    n.postalCode = ansi(entries["postalCode"]);
    setCommonName(block, entries["CN"]);
}

template <class AltName>
void freeAltName(AltName& block)
{
    TAltNameLegacy& n = names(block);
    for (const char** text : {&n.email, &n.dnsName, &n.uri, &n.ipAddress, &n.organization, &n.organizationUnit,
                              &n.surname, &n.givenName, &n.title, &n.locality, &n.stateOrProvince, &n.country,
                              &n.street, &n.postalCode})
        freeText(*text);
    freeCommonName(block);
}

// A zeroed array of n entries (never a null pointer for an empty one).
template <class T>
T* zeroedArray(int n)
{
    // The zeros matter: fillPolicies tests for null to see whether a text is already set, and
    // freeRecord may meet entries whose texts are null.
    return static_cast<T*>(std::calloc(size_t(n > 0 ? n : 1), sizeof(T)));
}

template <class Record>
void fillPolicies(Record& r, X509* cert)
{
    auto* policies = static_cast<CERTIFICATEPOLICIES*>(X509_get_ext_d2i(cert, NID_certificate_policies, nullptr, nullptr));
    // Without the extension the record keeps its zero count and null array, although fillRecord
    // has already set the field's bit.
    if (policies == nullptr)
        return;
    const int n = sk_POLICYINFO_num(policies);
    r.policies = zeroedArray<TPolicy>(n);
    r.policyNum = uint32_t(n);
    for (int i = 0; i < n; ++i) {
        const POLICYINFO* info = sk_POLICYINFO_value(policies, i);
        TPolicy& p = r.policies[i];
        p.oid = dupText(oidText(info->policyid));
        p.qualifiers = uint32_t(sk_POLICYQUALINFO_num(info->qualifiers));
        for (int q = 0; q < sk_POLICYQUALINFO_num(info->qualifiers); ++q) {
            const POLICYQUALINFO* qual = sk_POLICYQUALINFO_value(info->qualifiers, q);
            const int qnid = OBJ_obj2nid(qual->pqualid);
            // The first text of each kind is kept. Taking a second one would also lose the pointer
            // to the first copy. The explicit text of a user notice is optional, hence its null
            // check.
            if (qnid == NID_id_qt_cps && p.cpsUri == nullptr)
                p.cpsUri = dupText(reinterpret_cast<const char*>(ASN1_STRING_get0_data(qual->d.cpsuri)));
            else if (qnid == NID_id_qt_unotice && p.userNotice == nullptr && qual->d.usernotice->exptext != nullptr)
                p.userNotice = ansi(asn1Text(qual->d.usernotice->exptext));
        }
    }
    CERTIFICATEPOLICIES_free(policies);
}

template <class Record>
void fillExtKeyUsage(Record& r, X509* cert)
{
    auto* usages = static_cast<EXTENDED_KEY_USAGE*>(X509_get_ext_d2i(cert, NID_ext_key_usage, nullptr, nullptr));
    if (usages == nullptr)
        return;
    const int n = sk_ASN1_OBJECT_num(usages);
    r.extKeyUsage = zeroedArray<TExtKeyUsage>(n);
    r.extKeyUsageNum = uint32_t(n);
    for (int i = 0; i < n; ++i)
        r.extKeyUsage[i].oid = dupText(oidText(sk_ASN1_OBJECT_value(usages, i)));
    EXTENDED_KEY_USAGE_free(usages);
}

template <class Record>
void fillExtensions(Record& r, X509* cert)
{
    const int n = X509_get_ext_count(cert);
    r.extensions = zeroedArray<TCertExtension>(n);
    r.extensionNum = uint32_t(n);
    for (int i = 0; i < n; ++i) {
        // The extension, its identifier and its value are borrowed from the certificate, so there
        // is nothing to free in this loop.
        X509_EXTENSION* ext = X509_get_ext(cert, i);
        const ASN1_OBJECT* obj = X509_EXTENSION_get_object(ext);
        const int nid = OBJ_obj2nid(obj);
        const ASN1_OCTET_STRING* value = X509_EXTENSION_get_data(ext);
        TCertExtension& e = r.extensions[i];
        e.oid = dupText(oidText(obj));
        // An extension unknown to OpenSSL gets its dotted identifier as name, so name and oid then
        // read the same.
        e.name = dupText(nid != NID_undef ? OBJ_nid2ln(nid) : oidText(obj));
        e.critical = X509_EXTENSION_get_critical(ext) ? 1 : 0;
        const uint8_t* data = ASN1_STRING_get0_data(value);
        // The block holds the content of the octet string, which is the extension's own encoding
        // without the outer wrapper.
        e.value = dupBlock(Bytes(data, data + ASN1_STRING_length(value)));
    }
}

} // namespace

template <class Record>
void fillRecord(Record& r, X509* cert, uint32_t mask)
{
    // Pointers already in the record are overwritten, not freed. A filled record must go through
    // freeRecord before it is filled again.
    std::memset(&r, 0, sizeof r);
    uint32_t fields = 0;
    // Answers whether a field is asked for and marks it in the same step. The bit is set even when
    // the value then turns out empty.
    auto want = [&](uint32_t bit) {
        if (mask & bit)
            fields |= bit;
        return (mask & bit) != 0;
    };
    if (want(VCERT_FIELD_SERIAL))
        r.serialNumber = dupText(serialText(cert));
    if (want(VCERT_FIELD_ISSUER))
        r.issuer = ansi(nameText(X509_get_issuer_name(cert)));
    if (want(VCERT_FIELD_SUBJECT))
        r.subject = ansi(nameText(X509_get_subject_name(cert)));
    if (want(VCERT_FIELD_ALGORITHM))
        r.algorithm = dupText(algorithmName(cert));
    if (want(VCERT_FIELD_NOTBEFORE))
        r.notBefore = unixTime(X509_get0_notBefore(cert));
    if (want(VCERT_FIELD_NOTAFTER))
        r.notAfter = unixTime(X509_get0_notAfter(cert));
    const ASN1_BIT_STRING *issuerUid = nullptr, *subjectUid = nullptr;
    X509_get0_uids(cert, &issuerUid, &subjectUid);
    // The unique identifiers are optional, so their bits are set only when present. Asking for
    // serial and issuer UID on a certificate without a UID leaves just the serial bit.
    if ((mask & VCERT_FIELD_ISSUERUID) && issuerUid != nullptr) {
        fields |= VCERT_FIELD_ISSUERUID;
        r.issuerUID = dupText(hexText(ASN1_STRING_get0_data(issuerUid), size_t(ASN1_STRING_length(issuerUid))));
    }
    if ((mask & VCERT_FIELD_SUBJECTUID) && subjectUid != nullptr) {
        fields |= VCERT_FIELD_SUBJECTUID;
        r.subjectUID = dupText(hexText(ASN1_STRING_get0_data(subjectUid), size_t(ASN1_STRING_length(subjectUid))));
    }
    if (want(VCERT_FIELD_KEYUSAGE))
        r.keyUsage = keyUsageBits(cert);
    // One call yields both bounds, so they are read once and then stored only as the mask asks.
    uint32_t privateFrom = 0, privateTo = 0;
    privateKeyPeriod(cert, privateFrom, privateTo);
    if (want(VCERT_FIELD_NOTBEFOREPRIVATE))
        r.notBeforePrivate = privateFrom;
    if (want(VCERT_FIELD_NOTAFTERPRIVATE))
        r.notAfterPrivate = privateTo;
    if (want(VCERT_FIELD_ISSUERALTNAME))
        fillAltName(r.issuerAltName, X509_get_issuer_name(cert));
    if (want(VCERT_FIELD_SUBJECTALTNAME))
        fillAltName(r.subjectAltName, X509_get_subject_name(cert));
    if (want(VCERT_FIELD_KEYID))
        r.keyId = dupText(keyIdText(cert));
    if (want(VCERT_FIELD_POLICY))
        fillPolicies(r, cert);
    if (want(VCERT_FIELD_EXTKEYUSAGE))
        fillExtKeyUsage(r, cert);
    if (want(VCERT_FIELD_EXTENSIONS))
        fillExtensions(r, cert);
    if (want(VCERT_FIELD_CERTENCODED))
        r.certEncoded = dupBlock(certDer(cert));
    if (want(VCERT_FIELD_CERTHASH))
        r.certHash = dupBlock(certHash(cert));
    r.fields = fields;
    // Readers that fail quietly, such as an extension that does not decode, may leave entries on
    // OpenSSL's error queue; they must not show up in a later call.
    ERR_clear_error();
}

template <class Record>
void freeRecord(Record& r)
{
    // The fields mask is not consulted: null pointers alone mark what was not filled. The record
    // must therefore come from fillRecord or be zeroed.
    for (const char** text : {&r.issuer, &r.serialNumber, &r.subject, &r.algorithm, &r.issuerUID, &r.subjectUID,
                              &r.keyId})
        freeText(*text);
    freeAltName(r.issuerAltName);
    freeAltName(r.subjectAltName);
    // The texts of the entries go before the array, since their pointers lie inside it.
    for (uint32_t i = 0; r.policies != nullptr && i < r.policyNum; ++i) {
        freeText(r.policies[i].oid);
        freeText(r.policies[i].cpsUri);
        freeText(r.policies[i].userNotice);
    }
    std::free(r.policies);
    for (uint32_t i = 0; r.extKeyUsage != nullptr && i < r.extKeyUsageNum; ++i)
        freeText(r.extKeyUsage[i].oid);
    std::free(r.extKeyUsage);
    for (uint32_t i = 0; r.extensions != nullptr && i < r.extensionNum; ++i) {
        freeText(r.extensions[i].oid);
        freeText(r.extensions[i].name);
        std::free(r.extensions[i].value.data);
    }
    std::free(r.extensions);
    std::free(r.certEncoded.data);
    std::free(r.certHash.data);
    // Clears counts and pointers together, so freeing the same record again does nothing.
    std::memset(&r, 0, sizeof r);
}

template <class Record>
X509Ptr recordCertificate(const Record& r)
{
    // A record filled without the encoded field, or just zeroed, has no certificate to give.
    if (!(r.fields & VCERT_FIELD_CERTENCODED) || r.certEncoded.data == nullptr || r.certEncoded.size == 0)
        return nullptr;
    // A parse failure becomes null here, so callers test the result instead of catching. The
    // parsed certificate is owned by the caller and outlives the record.
    try {
        return parseCertificate(r.certEncoded.data, r.certEncoded.size);
    } catch (const VcertFailure&) {
        return nullptr;
    }
}

// The template bodies are visible only in this source, so each record type must be instantiated
// here; another type would otherwise fail to link.
template void fillRecord<TCertificate>(TCertificate&, X509*, uint32_t);
template void fillRecord<TCertificateLegacy>(TCertificateLegacy&, X509*, uint32_t);
template void freeRecord<TCertificate>(TCertificate&);
template void freeRecord<TCertificateLegacy>(TCertificateLegacy&);
template X509Ptr recordCertificate<TCertificate>(const TCertificate&);
template X509Ptr recordCertificate<TCertificateLegacy>(const TCertificateLegacy&);

} // namespace talvpki
