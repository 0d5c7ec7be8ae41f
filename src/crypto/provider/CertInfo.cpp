/*
 * Turns OpenSSL certificate objects into plain texts, numbers and byte vectors, and DER or PEM
 * bytes into owned objects. nameText and nameEntries read a name through the same two helpers, so
 * a label in the text is also the key in the map. Pointers from get0 calls belong to the
 * certificate, while decoded extensions and encoded buffers are freed here once their content is
 * copied. No state is kept between calls.
 */
#include "CertInfo.h"

#include "crypto/VcertAbi.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <strings.h>

#include <ctime>

namespace talvpki {

std::string hexText(const uint8_t* data, size_t size)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        s.push_back(digits[data[i] >> 4]);
        s.push_back(digits[data[i] & 15]);
    }
    return s;
}

bool equalNoCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first because strncasecmp alone would accept a longer b with the same
    // start. Leading zeros count: "0a" equals "0A" but not "A".
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string asn1Text(const ASN1_STRING* text)
{
    unsigned char* utf8 = nullptr;
    const int n = ASN1_STRING_to_UTF8(&utf8, text);
    if (n < 0)
        return std::string();
    std::string value(reinterpret_cast<char*>(utf8), size_t(n));
    OPENSSL_free(utf8);
    return value;
}

std::string oidText(const ASN1_OBJECT* obj)
{
    char text[128];
    OBJ_obj2txt(text, sizeof text, obj, 1);
    return text;
}

namespace {

std::string entryValue(const X509_NAME_ENTRY* entry) { return asn1Text(X509_NAME_ENTRY_get_data(entry)); }

std::string entryName(const X509_NAME_ENTRY* entry)
{
    const ASN1_OBJECT* obj = X509_NAME_ENTRY_get_object(entry);
    const int nid = OBJ_obj2nid(obj);
    return nid != NID_undef ? OBJ_nid2sn(nid) : oidText(obj);
}

// An object of DER or PEM bytes; VCERT_E_BAD_FORMAT naming what it should be when it is neither.
template <class T, void (*Free)(T*)>
OsslPtr<T, Free> parseDerOrPem(const uint8_t* data, size_t size, T* (*fromDer)(T**, const unsigned char**, long),
                               T* (*fromPem)(BIO*, T**, pem_password_cb*, void*), const char* what)
{
    // The DER decoder moves the pointer it is given, so it gets a copy and data still marks the
    // start for the PEM attempt.
    const unsigned char* p = data;
    OsslPtr<T, Free> object(fromDer(nullptr, &p, long(size)));
    if (!object) {
        BioPtr bio(BIO_new_mem_buf(data, int(size)));
        object.reset(fromPem(bio.get(), nullptr, nullptr, nullptr));
    }
    // A PEM input leaves the failed DER attempt on the error queue. Clearing comes before require,
    // which may throw.
    ERR_clear_error();
    require(object != nullptr, VCERT_E_BAD_FORMAT, what);
    return object;
}

} // namespace

std::string nameText(const X509_NAME* name)
{
    std::string text;
    for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
        const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
        if (!text.empty())
            text += ", ";
        // The certificate search compares this text whole, so a change of label, order or
        // separator also changes which certificates it finds.
        text += entryName(entry) + "=" + entryValue(entry);
    }
    return text;
}

std::map<std::string, std::string> nameEntries(const X509_NAME* name)
{
    std::map<std::string, std::string> entries;
    for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
        const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
        // emplace leaves an existing key alone: of OU=A and OU=B the map keeps A.
        entries.emplace(entryName(entry), entryValue(entry));
    }
    return entries;
}

std::string serialText(const X509* cert)
{
    OsslPtr<BIGNUM, BN_free> bn(ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert), nullptr));
    if (!bn)
        return std::string();
    // The digits come in whole bytes, so serial 2748 gives "0ABC", not "ABC".
    char* hex = BN_bn2hex(bn.get());
    std::string s(hex);
    OPENSSL_free(hex);
    return s;
}

std::string keyIdText(const X509* cert)
{
    const ASN1_OCTET_STRING* ski = X509_get0_subject_key_id(const_cast<X509*>(cert));
    if (ski != nullptr)
        return hexText(ASN1_STRING_get0_data(ski), size_t(ASN1_STRING_length(ski)));
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    X509_pubkey_digest(cert, EVP_sha1(), md, &len);
    return hexText(md, len);
}

Bytes certHash(const X509* cert)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    X509_digest(cert, EVP_sha1(), md, &len);
    return Bytes(md, md + len);
}

Bytes certDer(const X509* cert)
{
    unsigned char* der = nullptr;
    const int n = i2d_X509(cert, &der);
    require(n > 0, VCERT_E_BAD_FORMAT);
    Bytes bytes(der, der + n);
    OPENSSL_free(der);
    return bytes;
}

uint32_t unixTime(const ASN1_TIME* time)
{
    struct tm tm = {};
    // The null check must come first: ASN1_TIME_to_tm takes null as the current time.
    if (time == nullptr || !ASN1_TIME_to_tm(time, &tm))
        return 0;
    // timegm reads the fields as UTC, where mktime would shift them by the local zone. A time
    // before 1970 becomes 0.
    const time_t t = timegm(&tm);
    return t < 0 ? 0 : uint32_t(t);
}

void privateKeyPeriod(const X509* cert, uint32_t& notBefore, uint32_t& notAfter)
{
    // The validity is written first and each bound of the extension replaces its own side, so an
    // extension with just notAfter keeps the certificate's notBefore.
    notBefore = unixTime(X509_get0_notBefore(cert));
    notAfter = unixTime(X509_get0_notAfter(cert));
    auto* period = static_cast<PKEY_USAGE_PERIOD*>(
        X509_get_ext_d2i(cert, NID_private_key_usage_period, nullptr, nullptr));
    if (period == nullptr)
        return;
    if (period->notBefore != nullptr)
        notBefore = unixTime(period->notBefore);
    if (period->notAfter != nullptr)
        notAfter = unixTime(period->notAfter);
    PKEY_USAGE_PERIOD_free(period);
}

uint16_t keyUsageBits(const X509* cert)
{
    // OpenSSL's bits in the order of the certificate's bit string.
    static const uint32_t order[] = {KU_DIGITAL_SIGNATURE, KU_NON_REPUDIATION, KU_KEY_ENCIPHERMENT,
                                     KU_DATA_ENCIPHERMENT, KU_KEY_AGREEMENT,    KU_KEY_CERT_SIGN,
                                     KU_CRL_SIGN,          KU_ENCIPHER_ONLY,    KU_DECIPHER_ONLY};
    const uint32_t usage = X509_get_key_usage(const_cast<X509*>(cert));
    // OpenSSL returns all ones when there is no key usage extension; without this check the loop
    // would set all nine bits.
    if (usage == UINT32_MAX)
        return 0;
    uint16_t bits = 0;
    // The position in the table is the resulting bit: digital signature (0x80) and key
    // encipherment (0x20) sit at 0 and 2, giving 1 + 4 = 5.
    for (unsigned i = 0; i < sizeof order / sizeof order[0]; ++i)
        if (usage & order[i])
            bits |= uint16_t(1u << i);
    return bits;
}

// Positive answers other than 1 count too, such as the one for a self-signed version 1
// certificate.
bool isCa(X509* cert) { return X509_check_ca(cert) > 0; }

// The 1 asks for the signature check besides the names; an error is negative and reads as false.
bool isSelfSigned(X509* cert) { return X509_self_signed(cert, 1) == 1; }

std::vector<std::string> crlDistributionPoints(X509* cert)
{
    std::vector<std::string> uris;
    auto* points = static_cast<CRL_DIST_POINTS*>(X509_get_ext_d2i(cert, NID_crl_distribution_points, nullptr, nullptr));
    if (points == nullptr)
        return uris;
    for (int i = 0; i < sk_DIST_POINT_num(points); ++i) {
        const DIST_POINT* point = sk_DIST_POINT_value(points, i);
        // Type 0 is a full name. The other form is relative to the issuer and uses another member
        // of the union, so fullname must not be read for it.
        if (point->distpoint == nullptr || point->distpoint->type != 0)
            continue;
        const GENERAL_NAMES* names = point->distpoint->name.fullname;
        for (int j = 0; j < sk_GENERAL_NAME_num(names); ++j) {
            const GENERAL_NAME* gn = sk_GENERAL_NAME_value(names, j);
            if (gn->type == GEN_URI) {
                const ASN1_IA5STRING* uri = gn->d.uniformResourceIdentifier;
                uris.emplace_back(reinterpret_cast<const char*>(ASN1_STRING_get0_data(uri)),
                                  size_t(ASN1_STRING_length(uri)));
            }
        }
    }
    CRL_DIST_POINTS_free(points);
    return uris;
}

X509Ptr parseCertificate(const uint8_t* data, size_t size)
{
    return parseDerOrPem<X509, X509_free>(data, size, d2i_X509, PEM_read_bio_X509, "not a certificate");
}

CrlPtr parseCrl(const uint8_t* data, size_t size)
{
    return parseDerOrPem<X509_CRL, X509_CRL_free>(data, size, d2i_X509_CRL, PEM_read_bio_X509_CRL,
                                                  "not a revocation list");
}

} // namespace talvpki
