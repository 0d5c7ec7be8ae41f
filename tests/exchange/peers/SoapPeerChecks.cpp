/*
 * Canonicalises XML with xmlsec, hashes it with GOST R 34.11-94 and makes or checks detached CMS
 * signatures, so that a test can judge a signed SOAP request. CheckRequest ties the helpers
 * together: it finds the Body and the signature elements, compares the Body's digest with
 * DigestValue, then verifies SignatureValue over SignedInfo. InitCrypto has to succeed first,
 * because the digest is looked up by name after the gost engine is loaded and xmlsec needs its own
 * initialisation. Failures come back as an empty array, false or a short text.
 */
#define OPENSSL_SUPPRESS_DEPRECATED
#include "SoapPeerChecks.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/engine.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <libxml/parser.h>
#include <xmlsec/nodeset.h>
#include <xmlsec/transforms.h>
#include <xmlsec/xmlsec.h>

#include <QFile>

#include <memory>

namespace peer {
namespace {

const char WsuNs[] = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
const char DsNs[] = "http://www.w3.org/2000/09/xmldsig#";

// The release function is a template argument, so the deleter carries no state. It must return
// void and take exactly T*.
template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo, CMS_ContentInfo_free>>;

BioPtr FileBio(const QString& file) { return BioPtr(BIO_new_file(QFile::encodeName(file).constData(), "r")); }

X509Ptr ReadCert(const QString& file)
{
    BioPtr bio = FileBio(file);
    return X509Ptr(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

// Depth-first search in document order over the node, its descendants and its following siblings;
// the first match wins. Names are compared by namespace URI, so the prefix used in the envelope
// does not matter.
xmlNode* FindElement(xmlNode* node, const char* ns, const char* name)
{
    for (; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST name) && node->ns != nullptr &&
            xmlStrEqual(node->ns->href, BAD_CAST ns))
            return node;
        if (xmlNode* found = FindElement(node->children, ns, name))
            return found;
    }
    return nullptr;
}

// Whitespace is kept: DigestValue must be unbroken Base64 to equal the computed text, while
// fromBase64 skips line breaks in SignatureValue.
QByteArray Content(xmlNode* node)
{
    xmlChar* text = xmlNodeGetContent(node);
    QByteArray out(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return out;
}

} // namespace

bool InitCrypto()
{
    ENGINE_load_builtin_engines();
    ENGINE* e = ENGINE_by_id("gost");
    if (e == nullptr || !ENGINE_init(e) || !ENGINE_set_default(e, ENGINE_METHOD_ALL))
        return false;
    // Drops only the reference from ENGINE_by_id; the one taken by ENGINE_init keeps the engine
    // usable.
    ENGINE_free(e);
    xmlInitParser();
    return xmlSecInit() >= 0;
}

QByteArray ExclusiveC14N(xmlDoc* doc, xmlNode* element)
{
    QByteArray out;
    xmlSecTransformCtxPtr ctx = xmlSecTransformCtxCreate();
    xmlSecNodeSetPtr nodes = xmlSecNodeSetGetChildren(doc, element, 0, 0);
    // The result buffer belongs to the context, so it is copied out before the context is
    // destroyed.
    if (ctx != nullptr && nodes != nullptr && xmlSecTransformCtxCreateAndAppend(ctx, xmlSecTransformExclC14NId) &&
        xmlSecTransformCtxXmlExecute(ctx, nodes) >= 0 && ctx->result != nullptr)
        out = QByteArray(reinterpret_cast<const char*>(xmlSecBufferGetData(ctx->result)),
                         qsizetype(xmlSecBufferGetSize(ctx->result)));
    if (nodes != nullptr)
        xmlSecNodeSetDestroy(nodes);
    if (ctx != nullptr)
        xmlSecTransformCtxDestroy(ctx);
    return out;
}

QByteArray Gost94(const QByteArray& bytes)
{
    const EVP_MD* md = EVP_get_digestbyname("md_gost94");
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // A successful digest has 32 bytes, so an empty array can only mean failure.
    if (md == nullptr || EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &size, md, nullptr) != 1)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(digest), int(size));
}

QByteArray SignDetached(const QByteArray& bytes, const QString& certFile, const QString& keyFile)
{
    X509Ptr cert = ReadCert(certFile);
    BioPtr keyBio = FileBio(keyFile);
    KeyPtr key(keyBio ? PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr) : nullptr);
    BioPtr data(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
    if (!cert || !key || !data)
        return QByteArray();
    // CMS_BINARY keeps line endings as they are, so the bytes are signed exactly as given;
    // CMS_DETACHED leaves them out of the structure.
    CmsPtr cms(CMS_sign(cert.get(), key.get(), nullptr, data.get(), CMS_DETACHED | CMS_BINARY | CMS_NOSMIMECAP));
    if (!cms)
        return QByteArray();
    BioPtr out(BIO_new(BIO_s_mem()));
    if (i2d_CMS_bio(out.get(), cms.get()) != 1)
        return QByteArray();
    char* p = nullptr;
    // The pointer refers to memory owned by the BIO, hence the copy before it goes out of scope.
    const long size = BIO_get_mem_data(out.get(), &p);
    return QByteArray(p, int(size));
}

bool VerifyDetached(const QByteArray& bytes, const QByteArray& signature, const QString& certFile)
{
    X509Ptr cert = ReadCert(certFile);
    BioPtr sig(BIO_new_mem_buf(signature.constData(), int(signature.size())));
    CmsPtr cms(sig ? d2i_CMS_bio(sig.get(), nullptr) : nullptr);
    BioPtr data(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
    if (!cert || !cms || !data)
        return false;
    STACK_OF(X509)* certs = sk_X509_new_null();
    sk_X509_push(certs, cert.get());
    // CMS_NOINTERN looks for the signer only in the given stack, not among certificates embedded
    // in the signature. No chain is checked, so no store is needed.
    const int ok = CMS_verify(cms.get(), certs, nullptr, data.get(), nullptr,
                              CMS_BINARY | CMS_NOINTERN | CMS_NO_SIGNER_CERT_VERIFY);
    // Frees the stack alone; the certificate in it still belongs to its smart pointer.
    sk_X509_free(certs);
    ERR_clear_error();
    return ok == 1;
}

QString CheckRequest(const QByteArray& envelope, const QString& participantCert)
{
    std::unique_ptr<xmlDoc, Deleter<xmlDoc, xmlFreeDoc>> doc(
        xmlReadMemory(envelope.constData(), int(envelope.size()), nullptr, nullptr, XML_PARSE_NONET));
    if (!doc)
        return QStringLiteral("not XML");
    xmlNode* root = xmlDocGetRootElement(doc.get());
    xmlNode* body = FindElement(root, "http://schemas.xmlsoap.org/soap/envelope/", "Body");
    if (body == nullptr)
        return QStringLiteral("no Body");
    // A missing attribute gives null and thus an empty bodyId, which fails with the same text as a
    // wrong one.
    xmlChar* id = xmlGetNsProp(body, BAD_CAST "Id", BAD_CAST WsuNs);
    const QByteArray bodyId(reinterpret_cast<const char*>(id));
    xmlFree(id);
    if (bodyId != "KVBRequest")
        return QStringLiteral("Body without wsu:Id KVBRequest");
    xmlNode* signedInfo = FindElement(root, DsNs, "SignedInfo");
    xmlNode* digest = FindElement(root, DsNs, "DigestValue");
    xmlNode* value = FindElement(root, DsNs, "SignatureValue");
    if (signedInfo == nullptr || digest == nullptr || value == nullptr)
        return QStringLiteral("no signature");
    if (Gost94(ExclusiveC14N(doc.get(), body)).toBase64() != Content(digest))
        return QStringLiteral("digest mismatch");
    // The signature is over the canonical bytes of SignedInfo, not over the Body.
    if (!VerifyDetached(ExclusiveC14N(doc.get(), signedInfo), QByteArray::fromBase64(Content(value)),
                        participantCert))
        return QStringLiteral("signature invalid");
    return QString();
}

} // namespace peer
