#include "Envelope.h"

#include "Algorithms.h"
#include "CertInfo.h"
#include "CertSearch.h"
#include "FileIo.h"

#include <openssl/err.h>
#include <openssl/objects.h>

namespace talvpki {

namespace {

// DER pieces: a header of tag and definite length, and the parse of one.
Bytes derHeader(uint8_t tag, size_t length)
{
    Bytes h{tag};
    if (length < 0x80) {
        h.push_back(uint8_t(length));
    } else {
        Bytes len;
        for (size_t l = length; l > 0; l >>= 8)
            len.insert(len.begin(), uint8_t(l & 0xFF));
        h.push_back(uint8_t(0x80 | len.size()));
        h.insert(h.end(), len.begin(), len.end());
    }
    return h;
}

Bytes derWrap(uint8_t tag, const Bytes& content)
{
    Bytes out = derHeader(tag, content.size());
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

// The element at pos: its tag, where its content starts and its length.
struct DerItem {
    uint8_t tag = 0;
    size_t start = 0;
    size_t length = 0;
    size_t end() const { return start + length; }
};

bool derItem(const Bytes& der, size_t pos, DerItem& item)
{
    if (pos + 2 > der.size())
        return false;
    item.tag = der[pos];
    size_t len = der[pos + 1];
    size_t p = pos + 2;
    if (len & 0x80) {
        const size_t bytes = len & 0x7F;
        if (bytes == 0 || bytes > 4 || p + bytes > der.size())
            return false;
        len = 0;
        for (size_t i = 0; i < bytes; ++i)
            len = (len << 8) | der[p++];
    }
    item.start = p;
    item.length = len;
    return item.end() <= der.size();
}

// Puts the sender's certificate into the EnvelopedData as its originator
// information ([0] { certs [0] { certificate } }), which makes the version 2.
// OpenSSL writes the structure but offers no way to set that field.
Bytes withOriginator(const Bytes& der, X509* sender)
{
    DerItem contentInfo, oid, explicitTag, enveloped, version;
    if (!derItem(der, 0, contentInfo) || !derItem(der, contentInfo.start, oid) ||
        !derItem(der, oid.end(), explicitTag) || !derItem(der, explicitTag.start, enveloped) ||
        !derItem(der, enveloped.start, version) || version.tag != 0x02)
        return der;
    const Bytes originatorInfo = derWrap(0xA0, derWrap(0xA0, certDer(sender)));
    Bytes body{0x02, 0x01, 0x02};
    body.insert(body.end(), originatorInfo.begin(), originatorInfo.end());
    body.insert(body.end(), der.begin() + long(version.end()), der.begin() + long(enveloped.end()));
    Bytes inner(der.begin() + long(contentInfo.start), der.begin() + long(oid.end()));
    const Bytes explicitPart = derWrap(0xA0, derWrap(0x30, body));
    inner.insert(inner.end(), explicitPart.begin(), explicitPart.end());
    return derWrap(0x30, inner);
}


} // namespace

void encryptFile(const std::vector<X509*>& recipients, X509* sender, const std::string& inFile,
                 const std::string& outFile)
{
    require(!recipients.empty(), VCERT_E_INVALID_PARAMETER, "no recipients");
    bool anyGost = false;
    for (X509* cert : recipients) {
        const KeyFamily family = keyFamily(X509_get0_pubkey(cert));
        anyGost = anyGost || family == KeyFamily::Gost2001 || family == KeyFamily::Gost2012;
    }
    const EVP_CIPHER* cipher = envelopeCipher(anyGost);
    BioPtr in = openForReading(inFile);
    CmsPtr cms(CMS_encrypt(nullptr, in.get(), cipher, CMS_BINARY | CMS_PARTIAL));
    require(cms != nullptr, VCERT_E_ENCRYPT_FAILED, "cannot encrypt");
    // The gost engine sets up its key transport only once the content cipher is
    // known, so the recipients' parameters are left to the final step (CMS_KEY_PARAM).
    for (X509* cert : recipients)
        require(CMS_add1_recipient_cert(cms.get(), cert, CMS_KEY_PARAM) != nullptr, VCERT_E_ENCRYPT_FAILED,
                "cannot encrypt for a recipient");
    require(CMS_final(cms.get(), in.get(), nullptr, CMS_BINARY) == 1, VCERT_E_ENCRYPT_FAILED, "cannot encrypt");
    BioPtr mem(BIO_new(BIO_s_mem()));
    require(i2d_CMS_bio(mem.get(), cms.get()) == 1, VCERT_E_ENCRYPT_FAILED, "cannot encode the envelope");
    cms.reset();
    Bytes der = bioBytes(mem.get());
    mem.reset();
    if (sender != nullptr)
        der = withOriginator(der, sender);
    writeFileReplacing(outFile, der);
    ERR_clear_error();
}

X509Ptr decryptFile(const Context& ctx, const TCertId* id, const std::string& inFile, const std::string& outFile)
{
    ctx.requireFunction(CRSRV_FUNC_DECRYPT);
    BioPtr in = openForReading(inFile);
    CmsPtr cms(d2i_CMS_bio(in.get(), nullptr));
    require(cms != nullptr && OBJ_obj2nid(CMS_get0_type(cms.get())) == NID_pkcs7_enveloped, VCERT_E_BAD_FORMAT,
            inFile + " is not encrypted");
    const PersonalStore pse = ctx.personal();
    for (const PersonalEntry& entry : pse.entries()) {
        if (!entry.key || !(idEmpty(id) || idMatches(*id, entry.cert.get(), entry.alias)))
            continue;
        BioPtr out(BIO_new(BIO_s_mem()));
        if (CMS_decrypt(cms.get(), entry.key.get(), entry.cert.get(), nullptr, out.get(), CMS_BINARY) != 1) {
            ERR_clear_error();
            continue;
        }
        writeFileReplacing(outFile, bioBytes(out.get()));
        CertsPtr certs(CMS_get1_certs(cms.get()));
        ERR_clear_error();
        if (certs && sk_X509_num(certs.get()) > 0)
            return upRef(sk_X509_value(certs.get(), 0));
        return nullptr;
    }
    throw VcertFailure(VCERT_E_NOT_RECIPIENT, "no own key opens " + inFile);
}

} // namespace talvpki
