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
