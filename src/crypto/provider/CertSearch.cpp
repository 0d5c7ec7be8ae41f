/*
 * Decides whether a certificate fits a template record or an identifier. Both checks compute the
 * certificate's value with the same readers that fill a record, then compare: hexadecimal texts
 * without regard to case, names exactly in ANSI, hashes byte by byte. Nothing is stored, and the
 * certificate stays the caller's.
 */
#include "CertSearch.h"

#include "Algorithms.h"
#include "CertInfo.h"
#include "Codec.h"

#include <openssl/x509v3.h>

#include <cstring>

namespace talvpki {

namespace {

// Records store an empty text as null, so both must compare equal.
std::string text(const char* s) { return s != nullptr ? s : ""; }

std::string ansiName(const X509_NAME* name) { return utf8ToAnsi(nameText(name)); }

bool hasExtKeyUsage(X509* cert, const char* oid)
{
    auto* usages = static_cast<EXTENDED_KEY_USAGE*>(X509_get_ext_d2i(cert, NID_ext_key_usage, nullptr, nullptr));
    bool found = false;
    // A certificate without the extension has no usages and fails any one asked for.
    for (int i = 0; usages != nullptr && !found && i < sk_ASN1_OBJECT_num(usages); ++i) {
        found = oidText(sk_ASN1_OBJECT_value(usages, i)) == oid;
    }
    EXTENDED_KEY_USAGE_free(usages);
    return found;
}

std::string uidText(X509* cert, bool issuer)
{
    const ASN1_BIT_STRING *iuid = nullptr, *suid = nullptr;
    X509_get0_uids(cert, &iuid, &suid);
    const ASN1_BIT_STRING* uid = issuer ? iuid : suid;
    // A missing identifier reads as "", so a template with the bit set and a null text matches
    // certificates without one.
    return uid == nullptr ? std::string() : hexText(ASN1_STRING_get0_data(uid), size_t(ASN1_STRING_length(uid)));
}

bool hashEquals(X509* cert, const uint8_t* data, size_t size)
{
    const Bytes hash = certHash(cert);
    return data != nullptr && hash.size() == size && std::memcmp(hash.data(), data, size) == 0;
}

} // namespace

template <class Record>
bool templateMatches(const Record& t, X509* cert)
{
    // Conditions are joined by "and", and a bit not tested below, such as the dates, has no
    // effect. With no bits set any certificate matches.
    const uint32_t f = t.fields;
    if ((f & VCERT_FIELD_SERIAL) && !equalNoCase(text(t.serialNumber), serialText(cert)))
        return false;
    if ((f & VCERT_FIELD_ISSUER) && text(t.issuer) != ansiName(X509_get_issuer_name(cert)))
        return false;
    if ((f & VCERT_FIELD_SUBJECT) && text(t.subject) != ansiName(X509_get_subject_name(cert)))
        return false;
    if ((f & VCERT_FIELD_ISSUERUID) && !equalNoCase(text(t.issuerUID), uidText(cert, true)))
        return false;
    if ((f & VCERT_FIELD_SUBJECTUID) && !equalNoCase(text(t.subjectUID), uidText(cert, false)))
        return false;
    if ((f & VCERT_FIELD_KEYID) && !equalNoCase(text(t.keyId), keyIdText(cert)))
        return false;
    if ((f & VCERT_FIELD_ALGORITHM) && text(t.algorithm) != algorithmName(cert))
        return false;
    if ((f & VCERT_FIELD_CERTHASH) && !hashEquals(cert, t.certHash.data, t.certHash.size))
        return false;
    // Each listed usage must be present; an empty list asks for nothing.
    if (f & VCERT_FIELD_EXTKEYUSAGE)
        for (uint32_t i = 0; t.extKeyUsage != nullptr && i < t.extKeyUsageNum; ++i)
            if (t.extKeyUsage[i].oid != nullptr && !hasExtKeyUsage(cert, t.extKeyUsage[i].oid))
                return false;
    return true;
}

template bool templateMatches<TCertificate>(const TCertificate&, X509*);
template bool templateMatches<TCertificateLegacy>(const TCertificateLegacy&, X509*);

bool idEmpty(const TCertId* id)
{
    // Only the issuer and serial kind can be empty by its values; other kinds count as given even
    // with zeros.
    return id == nullptr || (id->kind == CERTID_ISSUER_SERIAL && id->first == 0 && id->second == 0);
}

bool idMatches(const TCertId& id, X509* cert, const std::string& alias)
{
    // What the two values mean depends on the kind, so neither pointer may be read before the
    // switch: for a hash, first is a byte count.
    const char* first = reinterpret_cast<const char*>(id.first);
    const char* second = reinterpret_cast<const char*>(id.second);
    switch (id.kind) {
    case CERTID_ISSUER_SERIAL:
        // A serial number is unique only within its issuer, so both must match.
        return text(first) == ansiName(X509_get_issuer_name(cert)) && equalNoCase(text(second), serialText(cert));
    case CERTID_KEYID:
        return equalNoCase(text(first), keyIdText(cert));
    case CERTID_HASH:
        return hashEquals(cert, reinterpret_cast<const uint8_t*>(id.second), size_t(id.first));
    case CERTID_ALIAS:
        // The alias is UTF-8, so here the identifier is converted, the reverse of the name
        // comparisons.
        return ansiToUtf8(text(first)) == alias;
    default:
        return false;
    }
}

} // namespace talvpki
