#include "Envelope.h"

#include "Algorithms.h"
#include "CertInfo.h"
#include "CertSearch.h"
#include "FileIo.h"

#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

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

// The beginning of a streamed EnvelopedData up to its version 0: ContentInfo,
// the envelopedData type, [0], EnvelopedData, all of indefinite length.
const uint8_t kStreamedHead[] = {0x30, 0x80, 0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D,
                                 0x01, 0x07, 0x03, 0xA0, 0x80, 0x30, 0x80, 0x02, 0x01, 0x00};

// A filter that puts the sender's certificate into the streamed EnvelopedData
// as its originator information ([0] { certs [0] { certificate } }), which makes
// the version 2; OpenSSL writes the structure but offers no way to set that
// field. Lengths of indefinite form need no change.
struct OriginatorFilter {
    Bytes originatorInfo;
    Bytes head;
    bool passing = false;

    // Writes the held beginning, patched when it is the expected one.
    bool release(BIO* next)
    {
        passing = true;
        Bytes out = head;
        if (head.size() >= sizeof kStreamedHead &&
            std::equal(kStreamedHead, kStreamedHead + sizeof kStreamedHead, head.begin())) {
            out.assign(head.begin(), head.begin() + long(sizeof kStreamedHead));
            out.back() = 0x02;
            out.insert(out.end(), originatorInfo.begin(), originatorInfo.end());
            out.insert(out.end(), head.begin() + long(sizeof kStreamedHead), head.end());
        }
        return out.empty() || BIO_write(next, out.data(), int(out.size())) == int(out.size());
    }

    static int write(BIO* b, const char* data, int length)
    {
        auto* self = static_cast<OriginatorFilter*>(BIO_get_data(b));
        if (self->passing)
            return BIO_write(BIO_next(b), data, length);
        self->head.insert(self->head.end(), data, data + length);
        if (self->head.size() >= sizeof kStreamedHead && !self->release(BIO_next(b)))
            return -1;
        return length;
    }

    static long ctrl(BIO* b, int cmd, long num, void* ptr)
    {
        auto* self = static_cast<OriginatorFilter*>(BIO_get_data(b));
        if (cmd == BIO_CTRL_FLUSH && !self->passing && !self->release(BIO_next(b)))
            return 0;
        return BIO_ctrl(BIO_next(b), cmd, num, ptr);
    }

    static BIO_METHOD* method()
    {
        static BIO_METHOD* m = [] {
            BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_FILTER, "originator information");
            BIO_meth_set_write(made, write);
            BIO_meth_set_ctrl(made, ctrl);
            BIO_meth_set_create(made, [](BIO* b) {
                BIO_set_init(b, 1);
                return 1;
            });
            return made;
        }();
        return m;
    }
};

// One TLV of DER at p (within end): its content and what follows it. False
// when it is not one of the tag expected, constructed as asked, of definite length.
struct Tlv {
    const unsigned char* start = nullptr; // the tag
    const unsigned char* content = nullptr;
    long length = 0;
    int tag = 0;
    int tagClass = 0;
    bool constructed = false;
    const unsigned char* end() const { return content + length; }
};

bool readTlv(const unsigned char* p, const unsigned char* end, Tlv& tlv)
{
    if (p >= end)
        return false;
    tlv.start = p;
    const int flags = ASN1_get_object(&p, &tlv.length, &tlv.tag, &tlv.tagClass, long(end - p));
    // 0x80: an error or a length beyond the data; 0x01: indefinite length.
    if ((flags & 0x80) != 0 || (flags & 0x01) != 0)
        return false;
    tlv.content = p;
    tlv.constructed = (flags & V_ASN1_CONSTRUCTED) != 0;
    return true;
}

bool readUniversal(const unsigned char* p, const unsigned char* end, int tag, Tlv& tlv)
{
    return readTlv(p, end, tlv) && tlv.tagClass == V_ASN1_UNIVERSAL && tlv.tag == tag;
}

// The content-encryption algorithm of an EnvelopedData in DER:
// ContentInfo { type, [0] EnvelopedData { version, [0] originatorInfo
// OPTIONAL, recipientInfos SET, EncryptedContentInfo { type, algorithm ... } } }.
bool contentAlgorithm(const Bytes& der, X509_ALGOR*& algorithm)
{
    const unsigned char* end = der.data() + der.size();
    Tlv info, type, explicitTag, enveloped, field;
    if (!readUniversal(der.data(), end, V_ASN1_SEQUENCE, info) ||
        !readUniversal(info.content, info.end(), V_ASN1_OBJECT, type) ||
        !readTlv(type.end(), info.end(), explicitTag) || explicitTag.tagClass != V_ASN1_CONTEXT_SPECIFIC ||
        explicitTag.tag != 0 || !readUniversal(explicitTag.content, explicitTag.end(), V_ASN1_SEQUENCE, enveloped) ||
        !readUniversal(enveloped.content, enveloped.end(), V_ASN1_INTEGER, field))
        return false;
    if (!readTlv(field.end(), enveloped.end(), field))
        return false;
    if (field.tagClass == V_ASN1_CONTEXT_SPECIFIC && field.tag == 0 && !readTlv(field.end(), enveloped.end(), field))
        return false;
    if (field.tagClass != V_ASN1_UNIVERSAL || field.tag != V_ASN1_SET)
        return false;
    Tlv encrypted, contentType, algorithmTlv;
    if (!readUniversal(field.end(), enveloped.end(), V_ASN1_SEQUENCE, encrypted) ||
        !readUniversal(encrypted.content, encrypted.end(), V_ASN1_OBJECT, contentType) ||
        !readUniversal(contentType.end(), encrypted.end(), V_ASN1_SEQUENCE, algorithmTlv))
        return false;
    const unsigned char* p = algorithmTlv.start;
    algorithm = d2i_X509_ALGOR(nullptr, &p, long(algorithmTlv.end() - algorithmTlv.start));
    return algorithm != nullptr;
}

// The GOST 28147-89 parameters: SEQUENCE { iv OCTET STRING (8), encryptionParamSet OBJECT IDENTIFIER }.
bool gostCipherParameters(const ASN1_TYPE* parameter)
{
    if (parameter == nullptr || parameter->type != V_ASN1_SEQUENCE || parameter->value.sequence == nullptr)
        return false;
    const unsigned char* begin = parameter->value.sequence->data;
    const unsigned char* end = begin + parameter->value.sequence->length;
    Tlv sequence, iv, paramSet;
    return readUniversal(begin, end, V_ASN1_SEQUENCE, sequence) && sequence.constructed &&
           readUniversal(sequence.content, sequence.end(), V_ASN1_OCTET_STRING, iv) && !iv.constructed &&
           iv.length == 8 && readUniversal(iv.end(), sequence.end(), V_ASN1_OBJECT, paramSet) &&
           !paramSet.constructed && paramSet.length > 0 && paramSet.end() == sequence.end() &&
           sequence.end() == end;
}

// The content cipher's parameters are what the cipher takes, checked before
// the envelope is opened: the ciphers read them without checking (the gost
// engine dereferences what it could not decode), so a package of any other
// shape would take the process down with it.
void requireContentCipherParameters(CMS_ContentInfo* cms, const std::string& inFile)
{
    unsigned char* encoded = nullptr;
    const int length = i2d_CMS_ContentInfo(cms, &encoded);
    require(length > 0, VCERT_E_BAD_FORMAT, inFile + " is not encrypted");
    const Bytes der(encoded, encoded + length);
    OPENSSL_free(encoded);
    X509_ALGOR* algorithm = nullptr;
    require(contentAlgorithm(der, algorithm), VCERT_E_BAD_FORMAT,
            "the content cipher of " + inFile + " cannot be read");
    const std::unique_ptr<X509_ALGOR, decltype(&X509_ALGOR_free)> held(algorithm, X509_ALGOR_free);
    const int nid = OBJ_obj2nid(algorithm->algorithm);
    if (nid == NID_id_Gost28147_89) {
        require(gostCipherParameters(algorithm->parameter), VCERT_E_BAD_FORMAT,
                "the GOST 28147-89 parameters of " + inFile + " are not an IV and a parameter set OID");
        return;
    }
    const EVP_CIPHER* cipher = EVP_get_cipherbynid(nid);
    require(cipher != nullptr, VCERT_E_BAD_FORMAT, "the content cipher of " + inFile + " is not known");
    const int ivLength = EVP_CIPHER_get_iv_length(cipher);
    if (ivLength == 0)
        return;
    const ASN1_TYPE* parameter = algorithm->parameter;
    require(parameter != nullptr && parameter->type == V_ASN1_OCTET_STRING &&
                ASN1_STRING_length(parameter->value.octet_string) == ivLength,
            VCERT_E_BAD_FORMAT, "the content cipher parameters of " + inFile + " are not an IV of its length");
}

} // namespace

void encryptFile(const std::vector<X509*>& recipients, X509* sender, const std::string& inFile,
                 const std::string& outFile)
{
    require(!recipients.empty(), VCERT_E_INVALID_PARAMETER, "no recipients");
    bool anyGost = false;
    for (X509* cert : recipients) {
        publicKey(cert);
        const KeyFamily family = keyFamily(cert);
        anyGost = anyGost || family == KeyFamily::Gost2001 || family == KeyFamily::Gost2012;
    }
    const EVP_CIPHER* cipher = envelopeCipher(anyGost);
    BioPtr in = openForReading(inFile);
    const unsigned flags = CMS_BINARY | CMS_STREAM;
    CmsPtr cms(CMS_encrypt(nullptr, in.get(), cipher, flags | CMS_PARTIAL));
    require(cms != nullptr, VCERT_E_ENCRYPT_FAILED, "cannot encrypt");
    // The gost engine sets up its key transport only once the content cipher is
    // known, so the recipients' parameters are left to the final step (CMS_KEY_PARAM).
    for (X509* cert : recipients)
        require(CMS_add1_recipient_cert(cms.get(), cert, CMS_KEY_PARAM) != nullptr, VCERT_E_ENCRYPT_FAILED,
                "cannot encrypt for a recipient");
    // The envelope is streamed to the file as the data is encrypted.
    ReplacingFile out(outFile);
    OriginatorFilter filter;
    BIO* head = nullptr;
    if (sender != nullptr) {
        filter.originatorInfo = derWrap(0xA0, derWrap(0xA0, certDer(sender)));
        head = BIO_new(OriginatorFilter::method());
        require(head != nullptr, VCERT_E_ENCRYPT_FAILED);
        BIO_set_data(head, &filter);
        BIO_push(head, out.bio());
    }
    BIO* target = head != nullptr ? head : out.bio();
    const bool written = i2d_CMS_bio_stream(target, cms.get(), in.get(), int(flags)) == 1 && BIO_flush(target) == 1;
    if (head != nullptr) {
        BIO_pop(head);
        BIO_free(head);
    }
    require(written, VCERT_E_ENCRYPT_FAILED, "cannot encrypt");
    out.commit();
    ERR_clear_error();
}

X509Ptr decryptFile(const Context& ctx, const TCertId* id, const std::string& inFile, const std::string& outFile)
{
    ctx.requireFunction(CRSRV_FUNC_DECRYPT);
    BioPtr in = openForReading(inFile);
    CmsPtr cms(d2i_CMS_bio(in.get(), nullptr));
    require(cms != nullptr && OBJ_obj2nid(CMS_get0_type(cms.get())) == NID_pkcs7_enveloped, VCERT_E_BAD_FORMAT,
            inFile + " is not encrypted");
    requireContentCipherParameters(cms.get(), inFile);
    const PersonalStore pse = ctx.personal();
    bool locked = false;
    for (const PersonalEntry& entry : pse.entries()) {
        if (!entry.own() || !(idEmpty(id) || idMatches(*id, entry.cert.get(), entry.alias)))
            continue;
        EVP_PKEY* key = ctx.openKey(entry);
        if (key == nullptr) {
            locked = true;
            continue;
        }
        BioPtr out(BIO_new(BIO_s_mem()));
        if (CMS_decrypt(cms.get(), key, entry.cert.get(), nullptr, out.get(), CMS_BINARY) != 1) {
            ERR_clear_error();
            continue;
        }
        CertsPtr certs(CMS_get1_certs(cms.get()));
        ERR_clear_error();
        X509Ptr sender = certs && sk_X509_num(certs.get()) > 0 ? upRef(sk_X509_value(certs.get(), 0)) : nullptr;
        // A sender whose key does not decode is one nobody can check: the
        // data is not handed on under that name.
        require(sender == nullptr || publicKeyDecodes(sender.get()), VCERT_E_KEY_UNREADABLE,
                "the public key of the sender named in " + inFile + " does not decode");
        writeFileReplacing(outFile, bioBytes(out.get()));
        return sender;
    }
    // An own key under a password not given yet may be the one the data is for.
    require(!locked, VCERT_E_KEY_LOCKED, "the own key that may open " + inFile + " is kept under a password");
    throw VcertFailure(VCERT_E_NOT_RECIPIENT, "no own key opens " + inFile);
}

} // namespace talvpki
