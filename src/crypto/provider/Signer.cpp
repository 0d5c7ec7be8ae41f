#include "Signer.h"

#include "Content.h"
#include "FileIo.h"

#include <openssl/err.h>
#include <openssl/objects.h>

namespace talvpki {

namespace {

// Whether the signed data holds the certificate among its certificates.
bool holdsCertificate(CMS_ContentInfo* cms, X509* cert)
{
    STACK_OF(X509)* certs = CMS_get1_certs(cms);
    bool held = false;
    for (int i = 0; certs != nullptr && i < sk_X509_num(certs) && !held; ++i)
        held = X509_cmp(sk_X509_value(certs, i), cert) == 0;
    sk_X509_pop_free(certs, X509_free);
    return held;
}

void writeCms(CMS_ContentInfo* cms, const std::string& outFile)
{
    BioPtr mem(BIO_new(BIO_s_mem()));
    require(i2d_CMS_bio(mem.get(), cms) == 1, VCERT_E_SIGN_FAILED, "cannot encode the signature");
    writeFileReplacing(outFile, bioBytes(mem.get()));
}

// An empty SignedData of data: detached, or carrying the given data.
CmsPtr emptySignedData(const Bytes* embedded)
{
    CmsPtr cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, CMS_PARTIAL | CMS_BINARY | (embedded ? 0 : CMS_DETACHED)));
    require(cms != nullptr, VCERT_E_SIGN_FAILED, "cannot sign");
    if (embedded != nullptr) {
        ASN1_OCTET_STRING** content = CMS_get0_content(cms.get());
        require(CMS_set_detached(cms.get(), 0) == 1 && content != nullptr && *content != nullptr &&
                    ASN1_OCTET_STRING_set(*content, embedded->data(), int(embedded->size())) == 1,
                VCERT_E_SIGN_FAILED, "cannot embed the data");
        (*content)->flags &= ~ASN1_STRING_FLAG_CONT;
    }
    return cms;
}

// Adds a signer to a SignedData (whose other signers, if any, cannot be signed
// again): the new signer's attributes carry the digest of the content, and only
// they are signed.
void addSigner(CMS_ContentInfo* cms, const PersonalEntry& signer, EVP_PKEY* key, const Content& content, uint32_t flags)
{
    unsigned int cmsFlags = CMS_PARTIAL | CMS_NOSMIMECAP;
    // A signer whose certificate the signed data holds already (signing again)
    // does not put it in a second time, which CMS refuses.
    if (!(flags & VCERT_SIGN_ADD_CERT) || holdsCertificate(cms, signer.cert.get()))
        cmsFlags |= CMS_NOCERTS;
    CMS_SignerInfo* si = CMS_add1_signer(cms, signer.cert.get(), key, nullptr, cmsFlags);
    require(si != nullptr, VCERT_E_SIGN_FAILED, "cannot add a signer");
    X509_ALGOR* digestAlg = nullptr;
    CMS_SignerInfo_get0_algs(si, nullptr, nullptr, &digestAlg, nullptr);
    const ASN1_OBJECT* digestObj = nullptr;
    X509_ALGOR_get0(&digestObj, nullptr, nullptr, digestAlg);
    const EVP_MD* md = EVP_get_digestbyobj(digestObj);
    require(md != nullptr, VCERT_E_UNSUPPORTED_ALGORITHM);
    const Bytes digest = content.digest(md);
    require(CMS_signed_add1_attr_by_NID(si, NID_pkcs9_contentType, V_ASN1_OBJECT,
                                        const_cast<ASN1_OBJECT*>(CMS_get0_eContentType(cms)), -1) == 1 &&
                CMS_signed_add1_attr_by_NID(si, NID_pkcs9_messageDigest, V_ASN1_OCTET_STRING, digest.data(),
                                            int(digest.size())) == 1 &&
                CMS_SignerInfo_sign(si) == 1,
            VCERT_E_SIGN_FAILED, "cannot sign the new signer");
}

} // namespace

void signFile(const Context& ctx, const TSignParams& params, const std::string& dataFile,
              const std::string& addToFile, const std::string& outFile, bool streaming)
{
    require(!dataFile.empty() && !outFile.empty(), VCERT_E_INVALID_PARAMETER);
    ctx.requireFunction(CRSRV_FUNC_SIGN);
    const PersonalStore pse = ctx.personal();
    const PersonalEntry& signer = Context::ownEntry(pse, params.signer);
    EVP_PKEY* key = ctx.privateKey(signer);
    if (addToFile.empty()) {
        // The digest is taken here, in large pieces, and only the new signer's attributes are signed.
        const bool detached = (params.flags & VCERT_SIGN_DETACHED) != 0;
        Bytes data;
        if (!detached || !streaming)
            data = readFile(dataFile);
        CmsPtr cms = emptySignedData(detached ? nullptr : &data);
        addSigner(cms.get(), signer, key, streaming && detached ? Content::ofFile(dataFile) : Content::ofMemory(data.data(), data.size()),
                  params.flags);
        writeCms(cms.get(), outFile);
    } else {
        BioPtr in = openForReading(addToFile);
        CmsPtr cms(d2i_CMS_bio(in.get(), nullptr));
        require(cms != nullptr && OBJ_obj2nid(CMS_get0_type(cms.get())) == NID_pkcs7_signed, VCERT_E_BAD_FORMAT,
                addToFile + " holds no signatures");
        if (addToFile == dataFile) {
            ASN1_OCTET_STRING** embedded = CMS_get0_content(cms.get());
            require(embedded != nullptr && *embedded != nullptr, VCERT_E_BAD_FORMAT, "the signature holds no data");
            addSigner(cms.get(), signer, key,
                      Content::ofMemory(ASN1_STRING_get0_data(*embedded), size_t(ASN1_STRING_length(*embedded))),
                      params.flags);
        } else {
            addSigner(cms.get(), signer, key, Content::ofFile(dataFile), params.flags);
        }
        writeCms(cms.get(), outFile);
    }
    ERR_clear_error();
}

} // namespace talvpki
