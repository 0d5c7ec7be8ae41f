// The entry points of the provider library. This file is built twice: into
// libtalvpki.so with the current generation's certificate record, and with
// TALVPKI_LEGACY into libtalvpki-legacy.so with the older generation's shorter
// record. Every entry point turns the library's failures into result codes;
// nothing is thrown across the interface.

#include "Algorithms.h"
#include "CertInfo.h"
#include "CertRecord.h"
#include "CertSearch.h"
#include "Codec.h"
#include "Content.h"
#include "Context.h"
#include "Directory.h"
#include "Envelope.h"
#include "ErrorTexts.h"
#include "FileIo.h"
#include "Signer.h"
#include "StoreUpdates.h"
#include "Verifier.h"

#include <openssl/err.h>
#include <openssl/objects.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <type_traits>

using namespace talvpki;

#ifdef TALVPKI_LEGACY
using Record = TCertificateLegacy;
#else
using Record = TCertificate;
#endif
using FindParams = TFindParamsOf<Record>;

// C linkage keeps the names unmangled so that they can be looked up in the shared library, and
// default visibility exports them even if the rest is compiled as hidden.
#define TALVPKI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Runs an entry point's work and answers its result code.
template <class Work>
uint32_t guarded(Work&& work, std::string* message = nullptr)
{
    // Only VcertFailure brings its own code. Lack of memory and any other exception both answer
    // VCERT_E_INVALID_PARAMETER, so that code does not always point to a bad argument. The
    // catch-all must stay last: an exception must not unwind into a C caller.
    try {
        work();
        return VCERT_OK;
    } catch (const VcertFailure& e) {
        // The text is passed on for a VcertFailure only; after the other exceptions message keeps
        // what it held.
        if (message != nullptr)
            *message = e.what();
        // Empties OpenSSL's per-thread error queue, so that leftovers of this call are not read as
        // errors of the next one.
        ERR_clear_error();
        return e.code();
    } catch (const std::bad_alloc&) {
        return VCERT_E_INVALID_PARAMETER;
    } catch (...) {
        return VCERT_E_INVALID_PARAMETER;
    }
}

// A null string counts as empty, which lets callers pass null for optional names: a null
// addToFile, for instance, makes signFile create a new signature.
std::string text(const char* s) { return s != nullptr ? s : ""; }

// File names arrive in the callers' ANSI encoding, while the functions behind the entry points are
// given UTF-8. Every file name of an entry point has to pass through here.
std::string path(const char* s) { return ansiToUtf8(text(s)); }

// The block goes to the caller, who returns it through VCERT_FreeMem, so it must come from malloc
// and not from new. Empty input still gets one byte, so a null pointer from malloc can only mean
// that memory ran out.
TMemBlk mallocBlock(const Bytes& bytes)
{
    TMemBlk blk{uint32_t(bytes.size()), static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()))};
    if (blk.data == nullptr)
        throw std::bad_alloc();
    if (!bytes.empty())
        std::memcpy(blk.data, bytes.data(), bytes.size());
    return blk;
}

// The recipients' certificates of an encrypt record.
std::vector<X509Ptr> recipientsOf(const TEncryptParams& params)
{
    require(params.count > 0 && params.recipients != nullptr, VCERT_E_INVALID_PARAMETER, "no recipients");
    std::vector<X509Ptr> certs;
    // The interface passes the array untyped. Its stride is the size of this build's Record, so
    // the caller must use the record generation that the loaded library was built for.
    const auto* records = static_cast<const Record*>(params.recipients);
    for (uint32_t i = 0; i < params.count; ++i) {
        X509Ptr cert = recordCertificate(records[i]);
        // One record without a certificate fails the whole call, instead of silently encrypting
        // for fewer recipients than were asked for.
        require(cert != nullptr, VCERT_E_INVALID_PARAMETER, "a recipient without certificate");
        certs.push_back(std::move(cert));
    }
    return certs;
}

// Encrypts through one context, naming its own certificate (the one the identifier names) as sender.
void encryptThrough(const Context& ctx, const TCertId* sender, const std::vector<X509Ptr>& recipients,
                    const std::string& in, const std::string& out)
{
    ctx.requireFunction(CRSRV_FUNC_ENCRYPT);
    // These pointers only borrow from recipients, which stays alive until encryptFile has
    // returned.
    std::vector<X509*> certs;
    for (const X509Ptr& c : recipients)
        certs.push_back(c.get());
    // senderCert points into this store, so pse has to live until the encryption is done.
    const PersonalStore pse = ctx.personal();
    X509* senderCert = nullptr;
    // An empty identifier takes the first own entry; otherwise the first own entry that matches it
    // is taken. If none does, senderCert stays null and encryptFile is called without a sender.
    for (const PersonalEntry& entry : pse.entries())
        if (entry.own() && (idEmpty(sender) || idMatches(*sender, entry.cert.get(), entry.alias))) {
            senderCert = entry.cert.get();
            break;
        }
    encryptFile(certs, senderCert, in, out);
}

// Decrypts first and touches the caller's record only after that has succeeded. A null
// senderRecord means that the caller does not want to know the sender.
void decryptThrough(const Context& ctx, const TDecryptParams* params, const TCertId* id, const std::string& in,
                    const std::string& out, void* senderRecord)
{
    X509Ptr sender = decryptFile(ctx, id, in, out);
    if (senderRecord == nullptr)
        return;
    auto* record = static_cast<Record*>(senderRecord);
    // The old contents are overwritten, not released, so a record that is used again must have
    // been freed before. If the sender is not known, the record stays all zero, which tells the
    // caller so.
    std::memset(record, 0, sizeof(Record));
    // Missing parameters and a mask of 0 both ask for all fields.
    if (sender)
        fillRecord(*record, sender.get(), params != nullptr && params->mask ? params->mask : VCERT_FIELDS_ALL);
}

// The hash of a context: that of its first own key's family.
Bytes contextHash(const Context& ctx, const Content& content)
{
    const PersonalStore pse = ctx.personal();
    // This family stands when the context has no own entry. Otherwise the first own entry decides,
    // so the order of the personal store can change which hash a caller gets.
    KeyFamily family = KeyFamily::Gost2001;
    for (const PersonalEntry& entry : pse.entries())
        if (entry.own()) {
            family = keyFamily(entry.cert.get());
            break;
        }
    return content.digest(contextDigest(family));
}

// Frees from the inside out: what a record points to, then the record, then the array that holds
// the records. The result is reset at the end, so a second call finds a count of 0 and frees
// nothing.
void freeVerifyResult(TVerifyResult& result)
{
    for (uint32_t i = 0; i < result.count; ++i)
        if (result.items[i].cert != nullptr) {
            freeRecord(*static_cast<Record*>(result.items[i].cert));
            std::free(result.items[i].cert);
        }
    std::free(result.items);
    result = TVerifyResult{0, nullptr};
}

// Common part of the file and memory verification; the two differ in how they deliver the content,
// which is what writeContent is for. The outcome of the signatures travels in code, not as an
// exception, so that result can still be filled in when a signature does not hold.
uint32_t verify(TVcertContext ctx, const TVerifyParams* params, const Content* detached, const Bytes& signedData,
                const std::function<void(const Bytes&)>& writeContent, TVerifyResult* result)
{
    uint32_t code = VCERT_OK;
    const uint32_t rc = guarded([&] {
        require(params != nullptr && result != nullptr, VCERT_E_INVALID_PARAMETER);
        *result = TVerifyResult{0, nullptr};
        VerifyOutcome outcome = verifySignatures<Record>(Context::of(ctx), signedData, detached, params->mask);
        code = outcome.code;
        // Callers have two ways to ask for the bare content: the flag, or a removeSignature of
        // exactly -1. Either is enough.
        const bool remove = (params->flags & VCERT_VERIFY_REMOVE_SIGN) || params->removeSignature == -1;
        // Until the assignment after this block, the records belong to outcome alone, whose result
        // is a plain struct. A failing write must therefore free them here, and the caller is left
        // with the empty result set above.
        try {
            if (remove && code != VCERT_E_NO_SIGNATURES)
                writeContent(outcome.content);
        } catch (...) {
            freeVerifyResult(outcome.result);
            throw;
        }
        *result = outcome.result;
    });
    // A failure of the work itself goes before the outcome of the signatures, which in that case
    // may never have been determined.
    return rc != VCERT_OK ? rc : code;
}

} // namespace

// All four pointers are written without a check, so the caller must pass four valid ones.
TALVPKI_EXPORT void TalvPkiVersion(uint16_t* major, uint16_t* minor, uint16_t* release, uint16_t* build)
{
    *major = 5;
    *minor = 2;
    *release = 350;
    *build = 0;
}

// params is read as TInitLocalParams for VCERT_MODE_LOCAL and as TInitServerParams for every other
// mode, so the mode and the struct behind the pointer must agree. The handle is set to null before
// anything can fail in opening, so a failed call does not leave an old value in it.
TALVPKI_EXPORT uint32_t VCERT_InitializeEx(uint32_t mode, const void* params, TVcertContext* ctx)
{
    return guarded([&] {
        require(params != nullptr && ctx != nullptr, VCERT_E_INVALID_PARAMETER);
        *ctx = nullptr;
        // Runs before either kind of context is opened, so the GOST algorithms are set up by the
        // time keys or certificates are first handled.
        ensureGostEngine();
        if (mode == VCERT_MODE_LOCAL)
            *ctx = Context::adopt(Context::openLocal(*static_cast<const TInitLocalParams*>(params)));
        else
            *ctx = Context::adopt(Context::openServer(*static_cast<const TInitServerParams*>(params)));
    });
}

TALVPKI_EXPORT uint32_t VCERT_Uninitialize(TVcertContext ctx)
{
    return guarded([&] { Context::release(ctx); });
}

TALVPKI_EXPORT char* VCERT_GetErrorText(uint32_t code, char* buffer, uint32_t length)
{
    // Also protects the subtraction below: with a length of 0, length - 1 would wrap round to
    // 4294967295.
    if (buffer == nullptr || length == 0)
        return buffer;
    const std::string t = utf8ToAnsi(errorText(code));
    // Cuts the text to leave room for the terminator: a 30-byte text and a length of 16 give n =
    // 15, with the zero at index 15.
    const size_t n = std::min<size_t>(t.size(), length - 1);
    std::memcpy(buffer, t.data(), n);
    buffer[n] = '\0';
    return buffer;
}

TALVPKI_EXPORT uint32_t VCERT_FindCert(TVcertContext ctx, const void* findParams, TFindResult* result)
{
    return guarded([&] {
        require(findParams != nullptr && result != nullptr, VCERT_E_INVALID_PARAMETER);
        *result = TFindResult{0, nullptr};
        const auto& params = *static_cast<const FindParams*>(findParams);
        const Context& context = Context::of(ctx);
        // Holds a reference of its own to each certificate, because the stores searched below are
        // gone before the records are filled.
        std::vector<X509Ptr> found;
        auto consider = [&](X509* cert, const std::string& alias) {
            // Only an alias identifier narrows the search at this point; identifiers of another
            // kind pass on to the template.
            if (params.id != nullptr && params.id->kind == CERTID_ALIAS && !idMatches(*params.id, cert, alias))
                return;
            if (!templateMatches(params.templ, cert))
                return;
            // A certificate that is both in the local store and in the directory is reported once,
            // at the place where it was first met.
            for (const X509Ptr& f : found)
                if (X509_cmp(f.get(), cert) == 0)
                    return;
            found.push_back(upRef(cert));
        };
        if (params.flags & VCERT_FIND_OWN) {
            const PersonalStore pse = context.personal();
            for (const PersonalEntry& entry : pse.entries())
                consider(entry.cert.get(), entry.alias);
        } else {
            const LocalStore store = context.local();
            for (const X509Ptr& cert : store.certificates())
                consider(cert.get(), std::string());
            // The comparison asks for all the bits of both flags, so part of them is not enough to
            // query the directory. A context without an LDAP URL searches the local store alone.
            const uint32_t remote = VCERT_FIND_REMOTE | VCERT_FIND_LDAP;
            if ((params.flags & remote) == remote && !context.ldapUrl().empty())
                for (const Bytes& value :
                     ldapValues(context.ldapUrl(), "(userCertificate;binary=*)", "userCertificate;binary")) {
                    // One unreadable directory value is passed over, so it does not spoil the
                    // whole search. The parsed certificate is a temporary that lives until
                    // consider returns, and consider takes its own reference if it keeps it.
                    try {
                        consider(parseCertificate(value.data(), value.size()).get(), std::string());
                    } catch (const VcertFailure&) {
                    }
                }
        }
        // Finding nothing is a failure with its own code, not an empty success. It also means that
        // calloc below is never asked for zero records.
        require(!found.empty(), VCERT_E_CERT_NOT_FOUND);
        auto* records = static_cast<Record*>(std::calloc(found.size(), sizeof(Record)));
        if (records == nullptr)
            throw std::bad_alloc();
        for (size_t i = 0; i < found.size(); ++i)
            fillRecord(records[i], found[i].get(), params.mask ? params.mask : VCERT_FIELDS_ALL);
        *result = TFindResult{uint32_t(found.size()), records};
    });
}

TALVPKI_EXPORT uint32_t VCERT_ParseCert(TVcertContext ctx, const TMemBlk* encoded, uint32_t mask, void* record)
{
    return guarded([&] {
        // Parsing uses nothing of the context, so this call matters only when it fails on the
        // handle.
        Context::of(ctx);
        require(encoded != nullptr && encoded->data != nullptr && record != nullptr, VCERT_E_INVALID_PARAMETER);
        X509Ptr cert = parseCertificate(encoded->data, encoded->size);
        // The mask goes through as given; the replacement of 0 by all fields that VCERT_FindCert
        // makes does not happen here.
        fillRecord(*static_cast<Record*>(record), cert.get(), mask);
    });
}

// Releases what the record refers to, not the record's own memory, which stays with the caller.
TALVPKI_EXPORT void VCERT_FreeCert(TVcertContext, void* record)
{
    if (record != nullptr)
        freeRecord(*static_cast<Record*>(record));
}

// A length of 0 still asks for one byte, so a null answer means that there was no memory. The
// memory is not tied to the context, whose handle is ignored.
TALVPKI_EXPORT void* VCERT_AllocMem(TVcertContext, uint32_t length) { return std::malloc(length ? length : 1); }

// Serves blocks from VCERT_AllocMem and from the hash functions alike, since both come from
// malloc.
TALVPKI_EXPORT void VCERT_FreeMem(TVcertContext, void* data) { std::free(data); }

TALVPKI_EXPORT uint32_t VCERT_SignFile(TVcertContext ctx, const TSignParams* params, const char* dataFile,
                                       const char* addToFile, const char* outFile)
{
    return guarded([&] {
        // Must come before *params is formed in the next statement.
        require(params != nullptr, VCERT_E_INVALID_PARAMETER);
        signFile(Context::of(ctx), *params, path(dataFile), path(addToFile), path(outFile), false);
    });
}

// Differs from VCERT_SignFile only for a new detached signature, whose data is then digested from
// the file. An attached one needs the data in memory anyway, and signFile does not look at
// streaming when it adds to existing signatures.
TALVPKI_EXPORT uint32_t VCERT_StrSignFile(TVcertContext ctx, const TSignParams* params, const char* dataFile,
                                          const char* addToFile, const char* outFile)
{
    return guarded([&] {
        require(params != nullptr, VCERT_E_INVALID_PARAMETER);
        signFile(Context::of(ctx), *params, path(dataFile), path(addToFile), path(outFile), true);
    });
}

TALVPKI_EXPORT uint32_t VCERT_SignedInfoFile(TVcertContext ctx, const char* file, TSignedInfoResult* result)
{
    return guarded([&] {
        Context::of(ctx);
        require(result != nullptr, VCERT_E_INVALID_PARAMETER);
        *result = TSignedInfoResult{0, 0, nullptr};
        BioPtr in = openForReading(path(file));
        CmsPtr cms(d2i_CMS_bio(in.get(), nullptr));
        // cms is null when the file does not decode, so it is tested before its type is read.
        // Undecodable input, another CMS type and signed data without signers all end in the same
        // VCERT_E_NO_SIGNATURES.
        STACK_OF(CMS_SignerInfo)* signers =
            cms && OBJ_obj2nid(CMS_get0_type(cms.get())) == NID_pkcs7_signed ? CMS_get0_SignerInfos(cms.get()) : nullptr;
        require(signers != nullptr && sk_CMS_SignerInfo_num(signers) > 0, VCERT_E_NO_SIGNATURES);
        // Static because each item keeps a pointer to it after the call has returned; a local
        // variable would leave those pointers dangling.
        static const uint32_t kCms = VCERT_SIGNATURE_PKCS7;
        const int n = sk_CMS_SignerInfo_num(signers);
        result->items = static_cast<TSignedInfoItem*>(std::calloc(size_t(n), sizeof(TSignedInfoItem)));
        result->count = uint32_t(n);
        for (int i = 0; i < n; ++i)
            result->items[i] = TSignedInfoItem{uint32_t(i), &kCms, 0};
    });
}

TALVPKI_EXPORT void VCERT_FreeSignedInfoResult(TVcertContext, TSignedInfoResult* result)
{
    if (result == nullptr)
        return;
    // Only the array is freed: the pointers inside the items lead to a static constant. The reset
    // makes a repeated call harmless, since free accepts null.
    std::free(result->items);
    *result = TSignedInfoResult{0, 0, nullptr};
}

TALVPKI_EXPORT uint32_t VCERT_VerifyFile(TVcertContext ctx, const TVerifyParams* params, const char* dataFile,
                                         const char* signedFile, const char* outFile, TVerifyResult* result)
{
    // Declared outside the guarded block because verify, which runs after it, still uses both.
    Bytes signedData;
    std::optional<Content> detached;
    const uint32_t rc = guarded([&] {
        require(params != nullptr, VCERT_E_INVALID_PARAMETER);
        signedData = readFile(path(signedFile));
        // Without the flag, or without a data file name, detached stays empty and verify gets a
        // null pointer, so the content has to come from the signed file itself.
        if ((params->flags & VCERT_VERIFY_DETACHED) && !text(dataFile).empty())
            detached = Content::ofFile(path(dataFile));
    });
    if (rc != VCERT_OK)
        return rc;
    const std::string out = path(outFile);
    return verify(ctx, params, detached ? &*detached : nullptr, signedData,
                  [&](const Bytes& content) {
                      // Checked only when the content is to be written, so a caller who does not
                      // ask for its removal may leave out the output name.
                      require(!out.empty(), VCERT_E_INVALID_PARAMETER, "no output file");
                      writeFileReplacing(out, content);
                  },
                  result);
}

TALVPKI_EXPORT uint32_t VCERT_VerifyMem(TVcertContext ctx, const TVerifyParams* params, const TMemBlk* data,
                                        const TMemBlk* signedData, TMemBlk* out, TVerifyResult* result)
{
    // A null data pointer is accepted together with a size of 0. This check stands outside
    // guarded, so it must come before the copy below reads through signedData.
    if (params == nullptr || signedData == nullptr || (signedData->data == nullptr && signedData->size > 0))
        return VCERT_E_INVALID_PARAMETER;
    const Bytes signedBytes(signedData->data, signedData->data + signedData->size);
    std::optional<Content> detached;
    if ((params->flags & VCERT_VERIFY_DETACHED) && data != nullptr && data->data != nullptr)
        detached = Content::ofMemory(data->data, data->size);
    return verify(ctx, params, detached ? &*detached : nullptr, signedBytes,
                  [&](const Bytes& content) {
                      // The size of out is its capacity on entry and the length of the content on
                      // return. A block of 100 bytes that receives 40 comes back with size 40, so
                      // a caller who uses it again must restore the capacity first.
                      require(out != nullptr && out->data != nullptr && out->size >= content.size(),
                              VCERT_E_INVALID_PARAMETER, "the output block is too small");
                      std::memcpy(out->data, content.data(), content.size());
                      out->size = uint32_t(content.size());
                  },
                  result);
}

TALVPKI_EXPORT uint32_t VCERT_EncryptFile(TVcertContext ctx, const TEncryptParams* params, const char* inFile,
                                          const char* outFile)
{
    return guarded([&] {
        require(params != nullptr, VCERT_E_INVALID_PARAMETER);
        const Context& context = Context::of(ctx);
        // Here sender is one identifier or null, while VCERT_ContainerEncryptFile reads the same
        // field as an array.
        encryptThrough(context, params->sender, recipientsOf(*params), path(inFile), path(outFile));
    });
}

TALVPKI_EXPORT uint32_t VCERT_StrEncryptFile(TVcertContext ctx, const TEncryptParams* params, const char* inFile,
                                             const char* outFile)
{
    // Encryption has no separate streaming path, so both entry points give the same result.
    return VCERT_EncryptFile(ctx, params, inFile, outFile);
}

TALVPKI_EXPORT uint32_t VCERT_DecryptFile(TVcertContext ctx, const TDecryptParams* params, const char* inFile,
                                          const char* outFile, void* senderRecord)
{
    return guarded([&] {
        // Null params are allowed: decryptThrough then gets no identifier and fills in all fields
        // of the sender.
        decryptThrough(Context::of(ctx), params, params != nullptr ? params->id : nullptr, path(inFile), path(outFile),
                       senderRecord);
    });
}

TALVPKI_EXPORT void VCERT_FreeDecryptResult(TVcertContext, void* senderRecord)
{
    if (senderRecord != nullptr)
        freeRecord(*static_cast<Record*>(senderRecord));
}

// Container calls: the contexts in order, each with its own identifier
// (params' identifier pointer is the array of them); the first context that
// succeeds answers its number (1 to 4), the ones tried before leave their codes
// in statuses; 0 when none succeeds.
TALVPKI_EXPORT uint32_t VCERT_ContainerEncryptFile(const TVcertContext* contexts, const TEncryptParams* params,
                                                   const char* inFile, const char* outFile, uint32_t* statuses)
{
    // Read once and shared by all contexts, so a bad recipient record fails the call before any
    // context is tried.
    std::vector<X509Ptr> recipients;
    const uint32_t rc = guarded([&] {
        require(contexts != nullptr && contexts[0] != nullptr && params != nullptr && statuses != nullptr,
                VCERT_E_INVALID_PARAMETER);
        recipients = recipientsOf(*params);
    });
    // In this case the answer is an error code and not a context number, and statuses has not been
    // written.
    if (rc != VCERT_OK)
        return rc;
    // The list ends at the first null, so a context after a gap is not tried. An array with fewer
    // than four contexts must end with a null.
    for (uint32_t i = 0; i < 4 && contexts[i] != nullptr; ++i) {
        statuses[i] = guarded([&] {
            // Identifier i belongs to context i, so the sender array must cover every context in
            // the list.
            encryptThrough(Context::of(contexts[i]), params->sender ? &params->sender[i] : nullptr, recipients,
                           path(inFile), path(outFile));
        });
        if (statuses[i] == VCERT_OK)
            return i + 1;
    }
    // Each context tried has left its code in statuses; the entries beyond them keep what the
    // caller had there.
    return 0;
}

TALVPKI_EXPORT uint32_t VCERT_ContainerDecryptFile(const TVcertContext* contexts, const TDecryptParams* params,
                                                   const char* inFile, const char* outFile, void* senderRecord,
                                                   uint32_t* statuses)
{
    // Unlike in the encrypting counterpart, params may be null here; each context is then tried
    // without an identifier.
    if (contexts == nullptr || contexts[0] == nullptr || statuses == nullptr)
        return VCERT_E_INVALID_PARAMETER;
    for (uint32_t i = 0; i < 4 && contexts[i] != nullptr; ++i) {
        statuses[i] = guarded([&] {
            decryptThrough(Context::of(contexts[i]), params, params && params->id ? &params->id[i] : nullptr,
                           path(inFile), path(outFile), senderRecord);
        });
        // Stops at the first success, so senderRecord describes the sender as found through the
        // context whose number is returned.
        if (statuses[i] == VCERT_OK)
            return i + 1;
    }
    return 0;
}

TALVPKI_EXPORT uint32_t VCERT_HashFile(TVcertContext ctx, const char* file, TMemBlk* hash)
{
    return guarded([&] {
        require(hash != nullptr, VCERT_E_INVALID_PARAMETER);
        const std::string p = path(file);
        // Checked first so that a wrong name gives a read error naming the file.
        require(fileExists(p), VCERT_E_READ_FILE, "no file " + p);
        *hash = mallocBlock(contextHash(Context::of(ctx), Content::ofFile(p)));
    });
}

TALVPKI_EXPORT uint32_t VCERT_HashMem(TVcertContext ctx, const TMemBlk* data, TMemBlk* hash)
{
    return guarded([&] {
        // A null pointer with a size of 0 is valid input and gives the hash of empty data. As in
        // VCERT_HashFile, the block returned is the caller's to free with VCERT_FreeMem.
        require(data != nullptr && hash != nullptr && (data->data != nullptr || data->size == 0),
                VCERT_E_INVALID_PARAMETER);
        *hash = mallocBlock(contextHash(Context::of(ctx), Content::ofMemory(data->data, data->size)));
    });
}

// The TAddParams record is accepted but not read, here and in VCERT_AddCRL.
TALVPKI_EXPORT uint32_t VCERT_AddCertificate(TVcertContext ctx, const TAddParams*, const TMemBlk* encoded)
{
    return guarded([&] {
        require(encoded != nullptr && encoded->data != nullptr, VCERT_E_INVALID_PARAMETER);
        addCertificate(Context::of(ctx), Bytes(encoded->data, encoded->data + encoded->size));
    });
}

TALVPKI_EXPORT uint32_t VCERT_AddCRL(TVcertContext ctx, const TAddParams*, const TMemBlk* encoded)
{
    return guarded([&] {
        require(encoded != nullptr && encoded->data != nullptr, VCERT_E_INVALID_PARAMETER);
        addCrl(Context::of(ctx), Bytes(encoded->data, encoded->data + encoded->size));
    });
}

// Answers the code alone; a caller who wants the reason for each CA has to use VCERT_Ctrl.
TALVPKI_EXPORT uint32_t VCERT_UpdateCRLs(TVcertContext ctx)
{
    return guarded([&] { updateCrls(Context::of(ctx)); });
}

TALVPKI_EXPORT uint32_t VCERT_Ctrl(TVcertContext ctx, uint32_t command, TMemBlk* block)
{
    std::string message;
    // The text is caught in message because the exception is gone once guarded returns, and it is
    // converted for the caller below.
    const uint32_t rc = guarded(
        [&] {
            require(command == VCERT_CTRL_UPDATE_CRLS, VCERT_E_UNKNOWN_COMMAND);
            updateCrls(Context::of(ctx));
        },
        &message);
    // The block is optional, and a missing one does not change the code returned. Its size is the
    // capacity on entry and on return the length of the text without its terminator.
    if (block != nullptr && block->data != nullptr && block->size > 0) {
        const std::string ansi = rc == VCERT_OK ? std::string() : utf8ToAnsi(message);
        // The size is above 0 here, so the subtraction cannot wrap. A 200-byte message and a block
        // of 64 give 63 bytes of text, a zero at index 63 and a size of 63; success gives an empty
        // text and a size of 0.
        const size_t n = std::min<size_t>(ansi.size(), block->size - 1);
        std::memcpy(block->data, ansi.data(), n);
        block->data[n] = 0;
        block->size = uint32_t(n);
    }
    return rc;
}

TALVPKI_EXPORT uint32_t VCERT_Authorize(TVcertContext ctx, const TCertId* id, uint32_t function, const TMemBlk* password)
{
    return guarded([&] {
        require(password != nullptr && (password->data != nullptr || password->size == 0), VCERT_E_INVALID_PARAMETER);
        // The password is taken by its length, so it needs no terminator and may contain zero
        // bytes.
        Context::of(ctx).authorize(id, function, std::string(reinterpret_cast<const char*>(password->data), password->size));
    });
}

TALVPKI_EXPORT uint32_t VCERT_DetachSignFile(TVcertContext ctx, const char* signedFile, const char* dataFile,
                                             const char* signFile)
{
    return guarded([&] {
        Context::of(ctx);
        BioPtr in = openForReading(path(signedFile));
        CmsPtr cms(d2i_CMS_bio(in.get(), nullptr));
        require(cms != nullptr && OBJ_obj2nid(CMS_get0_type(cms.get())) == NID_pkcs7_signed, VCERT_E_NO_SIGNATURES);
        ASN1_OCTET_STRING** content = CMS_get0_content(cms.get());
        // A signature that is detached already has no content to split off and ends here.
        require(content != nullptr && *content != nullptr, VCERT_E_BAD_FORMAT, "the signature holds no data");
        // The copy has to be made before CMS_set_detached, which frees the embedded content.
        const Bytes data(ASN1_STRING_get0_data(*content), ASN1_STRING_get0_data(*content) + ASN1_STRING_length(*content));
        CMS_set_detached(cms.get(), 1);
        // Encoded in memory before either file is written, so a failing encoder leaves both output
        // files as they were.
        BioPtr mem(BIO_new(BIO_s_mem()));
        require(i2d_CMS_bio(mem.get(), cms.get()) == 1, VCERT_E_BAD_FORMAT);
        writeFileReplacing(path(dataFile), data);
        writeFileReplacing(path(signFile), bioBytes(mem.get()));
    });
}

TALVPKI_EXPORT uint32_t VCERT_AttachSignFile(TVcertContext ctx, const char* dataFile, const char* signFile,
                                             const char* outFile)
{
    return guarded([&] {
        Context::of(ctx);
        const Bytes data = readFile(path(dataFile));
        BioPtr in = openForReading(path(signFile));
        CmsPtr cms(d2i_CMS_bio(in.get(), nullptr));
        require(cms != nullptr && OBJ_obj2nid(CMS_get0_type(cms.get())) == NID_pkcs7_signed, VCERT_E_NO_SIGNATURES);
        // Creates the empty content string that a detached signature lacks; without it there would
        // be nothing to set the data into. OpenSSL also marks that string as content to be
        // streamed, and the mark is cleared below so that the encoder writes the bytes set here.
        require(CMS_set_detached(cms.get(), 0) == 1, VCERT_E_BAD_FORMAT);
        ASN1_OCTET_STRING** content = CMS_get0_content(cms.get());
        require(content != nullptr && *content != nullptr &&
                    ASN1_OCTET_STRING_set(*content, data.data(), int(data.size())) == 1,
                VCERT_E_BAD_FORMAT);
        (*content)->flags &= ~ASN1_STRING_FLAG_CONT;
        BioPtr mem(BIO_new(BIO_s_mem()));
        require(i2d_CMS_bio(mem.get(), cms.get()) == 1, VCERT_E_BAD_FORMAT);
        writeFileReplacing(path(outFile), bioBytes(mem.get()));
    });
}

// The entry points must keep the signatures the workstation binds them with.
static_assert(std::is_same_v<decltype(VCERT_InitializeEx), TVcertInitializeEx>);
static_assert(std::is_same_v<decltype(VCERT_Uninitialize), TVcertUninitialize>);
static_assert(std::is_same_v<decltype(VCERT_GetErrorText), TVcertGetErrorText>);
static_assert(std::is_same_v<decltype(VCERT_FindCert), TVcertFindCert>);
static_assert(std::is_same_v<decltype(VCERT_ParseCert), TVcertParseCert>);
static_assert(std::is_same_v<decltype(VCERT_FreeCert), TVcertFreeCert>);
static_assert(std::is_same_v<decltype(VCERT_AllocMem), TVcertAllocMem>);
static_assert(std::is_same_v<decltype(VCERT_FreeMem), TVcertFreeMem>);
static_assert(std::is_same_v<decltype(VCERT_SignFile), TVcertSignFile>);
// Compared with the type of VCERT_SignFile on purpose: the streaming variants share the signature
// of the plain ones, so a change to one must be made to both.
static_assert(std::is_same_v<decltype(VCERT_StrSignFile), TVcertSignFile>);
static_assert(std::is_same_v<decltype(VCERT_SignedInfoFile), TVcertSignedInfoFile>);
static_assert(std::is_same_v<decltype(VCERT_FreeSignedInfoResult), TVcertFreeSignedInfoResult>);
static_assert(std::is_same_v<decltype(VCERT_VerifyFile), TVcertVerifyFile>);
static_assert(std::is_same_v<decltype(VCERT_VerifyMem), TVcertVerifyMem>);
static_assert(std::is_same_v<decltype(VCERT_EncryptFile), TVcertEncryptFile>);
static_assert(std::is_same_v<decltype(VCERT_StrEncryptFile), TVcertEncryptFile>);
static_assert(std::is_same_v<decltype(VCERT_DecryptFile), TVcertDecryptFile>);
static_assert(std::is_same_v<decltype(VCERT_FreeDecryptResult), TVcertFreeDecryptResult>);
static_assert(std::is_same_v<decltype(VCERT_ContainerEncryptFile), TVcertContainerEncryptFile>);
static_assert(std::is_same_v<decltype(VCERT_ContainerDecryptFile), TVcertContainerDecryptFile>);
static_assert(std::is_same_v<decltype(VCERT_HashFile), TVcertHashFile>);
static_assert(std::is_same_v<decltype(VCERT_HashMem), TVcertHashMem>);
static_assert(std::is_same_v<decltype(VCERT_AddCertificate), TVcertAddCertificate>);
static_assert(std::is_same_v<decltype(VCERT_AddCRL), TVcertAddCRL>);
static_assert(std::is_same_v<decltype(VCERT_UpdateCRLs), TVcertUpdateCRLs>);
static_assert(std::is_same_v<decltype(VCERT_Ctrl), TVcertCtrl>);
static_assert(std::is_same_v<decltype(VCERT_Authorize), TVcertAuthorize>);
static_assert(std::is_same_v<decltype(VCERT_DetachSignFile), TVcertDetachSignFile>);
static_assert(std::is_same_v<decltype(VCERT_AttachSignFile), TVcertAttachSignFile>);
static_assert(std::is_same_v<decltype(TalvPkiVersion), TTalvPkiVersion>);
