/*
 * Loads one copy of the crypto provider library at run time and turns its C exports into typed
 * member calls. The constructor opens the file and resolves a table of addresses by name, indexed
 * by TDLLProcs. Each VCERT_ method picks its slot through entry(), which raises when the slot is
 * empty, and passes its arguments on unchanged. Result codes go back to the caller as plain
 * numbers; VCERT_GetErrorText turns one into text. GetProviderFileVersion stands apart and opens a
 * library just long enough to ask for its version.
 */
#include "crypto/VCertApi.h"

#include "core/text/CodePages.h"

#include <QFile>

#include <dlfcn.h>

namespace {

// Indexed by the numeric value of TDLLProcs, so both lists must keep the same order: fnAllocMem is
// 2 and must find "AllocMem" at index 2. An entry inserted in one list alone would bind every
// later slot to the wrong function without a compile error.
const char* const kEntryNames[DLLProcCount] = {
    "AddCRL",
    "AddCertificate",
    "AllocMem",
    "DecryptAndVerifyFile",
    "DecryptAndVerifyMem",
    "DecryptFile",
    "DecryptMem",
    "EncryptFile",
    "EncryptMem",
    "EncryptedInfoFile",
    "EncryptedInfoMem",
    "FindCert",
    "FreeCert",
    "FreeCertId",
    "FreeDecryptResult",
    "FreeEncryptedInfoResult",
    "FreeFindResult",
    "FreeMem",
    "FreeSignedInfoResult",
    "FreeVerifyResult",
    "GenRandom",
    "GetErrorText",
    "HashFile",
    "HashMem",
    "Initialize",
    "InitializeEx",
    "Match",
    "ParseCert",
    "ImportMem",
    "ImportFile",
    "ExportMem",
    "ExportFile",
    "DetachSignMem",
    "DetachSignFile",
    "AttachSignMem",
    "AttachSignFile",
    "SetAuthData",
    "ShowCertificate",
    "SignAndEncryptFile",
    "SignAndEncryptMem",
    "SignFile",
    "SignMem",
    "SignedInfoFile",
    "SignedInfoMem",
    "Uninitialize",
    "VerifyAndSignFile",
    "VerifyAndSignMem",
    "VerifyFile",
    "VerifyMem",
    "UpdateCRLs",
    "VerifyCert",
    "ReallocMem",
    "SignHashMem",
    "VerifyHashMem",
    "CopyCert",
    "Ctrl",
    "CreateSession",
    "FreeSession",
    "SessionExport",
    "SessionImport",
    "SessionDerive",
    "SessionEncrypt",
    "SessionDecrypt",
    "CreateConnection",
    "FreeConnection",
    "ClientStep1",
    "ServerStep2",
    "ClientStep3",
    "ServerStep4",
    "ClientStep5",
    "ConnectionEncrypt",
    "ConnectionDecrypt",
    "ConnectionCtrl",
    "EncodeMem",
    "DecodeMem",
    "DuplicateContext",
    "VerifyCertificatePolicy",
    "Authorize",
    "GetErrorLine",
    "ContainerEncryptMem",
    "ContainerDecryptMem",
    "ContainerEncryptedInfoMem",
    "ContainerEncryptFile",
    "ContainerDecryptFile",
    "ContainerEncryptedInfoFile",
    "CheckExpiringCertKey",
    "ParseCrl",
    "FreeCrl",
    "VerifyCrlPolicy",
    "ShowCrl",
    "GetPkcs7InfoMem",
    "GetPkcs7InfoFile",
    "FreePkcs7Info",
    "StrSignFile",
    "StrVerifyFile",
    "StrEncryptFile",
    "StrDecryptFile",
    "StrEncryptedInfoFile",
};

// The text dlerror() leaves, or a plain one when it leaves none.
QString lastLoaderError()
{
    // Reading the loader's message also clears it, so it is fetched once and copied into a QString
    // at once, before another loader call can replace it.
    const char* error = ::dlerror();
    return error != nullptr ? QString::fromLocal8Bit(error) : QStringLiteral("unknown error");
}

} // namespace

// Joins the prefix and the table's name: fnFindCert is 11, kEntryNames[11] is "FindCert", and the
// result is "VCERT_FindCert". It serves both the symbol lookup and the message about a missing
// function.
QString VcertEntryName(TDLLProcs proc)
{
    return QStringLiteral("VCERT_") + QLatin1String(kEntryNames[int(proc)]);
}

TVCERTApi::TVCERTApi(bool aLegacy, bool aLocal, const QString& aDllName) : fLegacy(aLegacy), fDllName(aDllName)
{
    Q_UNUSED(aLocal);
    // RTLD_NOW makes unresolved symbols fail here instead of in the middle of a later call.
    // RTLD_LOCAL keeps the exports out of the global symbol scope, so libraries of both
    // generations can be loaded side by side although their names coincide.
    fDllHandle = ::dlopen(QFile::encodeName(aDllName).constData(), RTLD_NOW | RTLD_LOCAL);
    // Throwing here leaves nothing to release: the handle is null, and the destructor does not run
    // for an object whose constructor threw.
    if (fDllHandle == nullptr)
        throw EVcertBindingError(QStringLiteral("Error while loading library ") + aDllName + QStringLiteral("\r\n") +
                                 lastLoaderError());
    // A failed lookup just stores null, so a library without some entry points still loads and
    // serves the others.
    for (int i = 0; i < DLLProcCount; ++i)
        fProcs[size_t(i)] = ::dlsym(fDllHandle, VcertEntryName(TDLLProcs(i)).toLatin1().constData());
}

// Addresses obtained from Proc() must not be used after this, and contexts should be uninitialized
// before it. Copying is disabled, so one object alone closes this handle.
TVCERTApi::~TVCERTApi()
{
    if (fDllHandle != nullptr)
        ::dlclose(fDllHandle);
}

// Fn is a function type from VcertAbi.h, and nothing checks that it belongs to proc. A new wrapper
// must pair the two by hand, since a mismatch compiles and then calls with the wrong signature.
template <class Fn>
Fn* TVCERTApi::entry(TDLLProcs proc) const
{
    void* address = fProcs[size_t(proc)];
    if (address == nullptr)
        throw EVcertBindingError(QStringLiteral("Функция %1 отсутствует в библиотеке %2").arg(VcertEntryName(proc), fDllName));
    return reinterpret_cast<Fn*>(address);
}

QString TVCERTApi::VCERT_GetErrorText(quint32 error) const
{
    char buffer[1024] = {};
    const char* text = entry<TVcertGetErrorText>(TDLLProcs::fnGetErrorText)(error, buffer, sizeof buffer);
    Q_UNUSED(text);
    // Ensures the text ends within the buffer even if the library filled it completely, so at most
    // 1023 bytes are converted from the ANSI code page.
    buffer[sizeof buffer - 1] = '\0';
    return AnsiToUnicode(QByteArray(buffer)).trimmed();
}

// The mode decides what params must point at: TInitLocalParams for VCERT_MODE_LOCAL,
// TInitServerParams for VCERT_MODE_SERVER.
quint32 TVCERTApi::VCERT_InitializeEx(quint32 mode, const void* params, TVcertContext* ctx) const
{
    return entry<TVcertInitializeEx>(TDLLProcs::fnInitializeEx)(mode, params, ctx);
}

quint32 TVCERTApi::VCERT_Uninitialize(TVcertContext ctx) const
{
    return entry<TVcertUninitialize>(TDLLProcs::fnUninitialize)(ctx);
}

// The search record is untyped because its size depends on the generation: TFindParams has 432
// bytes, TFindParamsLegacy 416. Choose it by Legacy(), and step through the found records by
// CertificateSize(): the third starts at byte 816 or, for the older generation, 784.
quint32 TVCERTApi::VCERT_FindCert(TVcertContext ctx, const void* findParams, TFindResult* result) const
{
    return entry<TVcertFindCert>(TDLLProcs::fnFindCert)(ctx, findParams, result);
}

// The record must be of the library's generation, as the layouts part after issuerAltName:
// subjectAltName lies at offset 200 or 192.
quint32 TVCERTApi::VCERT_ParseCert(TVcertContext ctx, const TMemBlk* encoded, quint32 mask, void* record) const
{
    return entry<TVcertParseCert>(TDLLProcs::fnParseCert)(ctx, encoded, mask, record);
}

// Frees what the record points to, so call it before releasing the block that holds the record.
void TVCERTApi::VCERT_FreeCert(TVcertContext ctx, void* record) const
{
    entry<TVcertFreeCert>(TDLLProcs::fnFreeCert)(ctx, record);
}

void* TVCERTApi::VCERT_AllocMem(TVcertContext ctx, quint32 length) const
{
    return entry<TVcertAllocMem>(TDLLProcs::fnAllocMem)(ctx, length);
}

void TVCERTApi::VCERT_FreeMem(TVcertContext ctx, void* data) const
{
    entry<TVcertFreeMem>(TDLLProcs::fnFreeMem)(ctx, data);
}

quint32 TVCERTApi::VCERT_SignFile(TVcertContext ctx, const TSignParams* params, const char* dataFile, const char* addToFile, const char* outFile) const
{
    return entry<TVcertSignFile>(TDLLProcs::fnSignFile)(ctx, params, dataFile, addToFile, outFile);
}

// Shares the function type of VCERT_SignFile; only the slot differs.
quint32 TVCERTApi::VCERT_StrSignFile(TVcertContext ctx, const TSignParams* params, const char* dataFile, const char* addToFile, const char* outFile) const
{
    return entry<TVcertSignFile>(TDLLProcs::fnStrSignFile)(ctx, params, dataFile, addToFile, outFile);
}

quint32 TVCERTApi::VCERT_SignedInfoFile(TVcertContext ctx, const char* file, TSignedInfoResult* result) const
{
    return entry<TVcertSignedInfoFile>(TDLLProcs::fnSignedInfoFile)(ctx, file, result);
}

void TVCERTApi::VCERT_FreeSignedInfoResult(TVcertContext ctx, TSignedInfoResult* result) const
{
    entry<TVcertFreeSignedInfoResult>(TDLLProcs::fnFreeSignedInfoResult)(ctx, result);
}

// An item's cert may be empty when the signer is unknown, so test it before reading the
// certificate.
quint32 TVCERTApi::VCERT_VerifyFile(TVcertContext ctx, const TVerifyParams* params, const char* dataFile, const char* signedFile, const char* outFile, TVerifyResult* result) const
{
    return entry<TVcertVerifyFile>(TDLLProcs::fnVerifyFile)(ctx, params, dataFile, signedFile, outFile, result);
}

quint32 TVCERTApi::VCERT_VerifyMem(TVcertContext ctx, const TVerifyParams* params, const TMemBlk* data, const TMemBlk* signedData, TMemBlk* out, TVerifyResult* result) const
{
    return entry<TVcertVerifyMem>(TDLLProcs::fnVerifyMem)(ctx, params, data, signedData, out, result);
}

// The recipients must lie back to back in the generation's own record size: three take 1224 bytes,
// or 1176 in the older layout.
quint32 TVCERTApi::VCERT_EncryptFile(TVcertContext ctx, const TEncryptParams* params, const char* inFile, const char* outFile) const
{
    return entry<TVcertEncryptFile>(TDLLProcs::fnEncryptFile)(ctx, params, inFile, outFile);
}

quint32 TVCERTApi::VCERT_StrEncryptFile(TVcertContext ctx, const TEncryptParams* params, const char* inFile, const char* outFile) const
{
    return entry<TVcertEncryptFile>(TDLLProcs::fnStrEncryptFile)(ctx, params, inFile, outFile);
}

quint32 TVCERTApi::VCERT_DecryptFile(TVcertContext ctx, const TDecryptParams* params, const char* inFile, const char* outFile, void* senderRecord) const
{
    return entry<TVcertDecryptFile>(TDLLProcs::fnDecryptFile)(ctx, params, inFile, outFile, senderRecord);
}

void TVCERTApi::VCERT_FreeDecryptResult(TVcertContext ctx, void* senderRecord) const
{
    entry<TVcertFreeDecryptResult>(TDLLProcs::fnFreeDecryptResult)(ctx, senderRecord);
}

// The number of contexts is not among the arguments; params->sender must supply one identifier for
// each of them.
quint32 TVCERTApi::VCERT_ContainerEncryptFile(const TVcertContext* contexts, const TEncryptParams* params, const char* inFile, const char* outFile, quint32* statuses) const
{
    return entry<TVcertContainerEncryptFile>(TDLLProcs::fnContainerEncryptFile)(contexts, params, inFile, outFile, statuses);
}

quint32 TVCERTApi::VCERT_ContainerDecryptFile(const TVcertContext* contexts, const TDecryptParams* params, const char* inFile, const char* outFile, void* senderRecord, quint32* statuses) const
{
    return entry<TVcertContainerDecryptFile>(TDLLProcs::fnContainerDecryptFile)(contexts, params, inFile, outFile, senderRecord, statuses);
}

quint32 TVCERTApi::VCERT_HashFile(TVcertContext ctx, const char* file, TMemBlk* hash) const
{
    return entry<TVcertHashFile>(TDLLProcs::fnHashFile)(ctx, file, hash);
}

quint32 TVCERTApi::VCERT_HashMem(TVcertContext ctx, const TMemBlk* data, TMemBlk* hash) const
{
    return entry<TVcertHashMem>(TDLLProcs::fnHashMem)(ctx, data, hash);
}

quint32 TVCERTApi::VCERT_AddCertificate(TVcertContext ctx, const TAddParams* params, const TMemBlk* encoded) const
{
    return entry<TVcertAddCertificate>(TDLLProcs::fnAddCertificate)(ctx, params, encoded);
}

quint32 TVCERTApi::VCERT_AddCRL(TVcertContext ctx, const TAddParams* params, const TMemBlk* encoded) const
{
    return entry<TVcertAddCRL>(TDLLProcs::fnAddCRL)(ctx, params, encoded);
}

quint32 TVCERTApi::VCERT_UpdateCRLs(TVcertContext ctx) const
{
    return entry<TVcertUpdateCRLs>(TDLLProcs::fnUpdateCRLs)(ctx);
}

quint32 TVCERTApi::VCERT_Ctrl(TVcertContext ctx, quint32 command, TMemBlk* block) const
{
    return entry<TVcertCtrl>(TDLLProcs::fnCtrl)(ctx, command, block);
}

quint32 TVCERTApi::VCERT_Authorize(TVcertContext ctx, const TCertId* id, quint32 function, const TMemBlk* password) const
{
    return entry<TVcertAuthorize>(TDLLProcs::fnAuthorize)(ctx, id, function, password);
}

quint32 TVCERTApi::VCERT_DetachSignFile(TVcertContext ctx, const char* signedFile, const char* dataFile, const char* signFile) const
{
    return entry<TVcertDetachSignFile>(TDLLProcs::fnDetachSignFile)(ctx, signedFile, dataFile, signFile);
}

quint32 TVCERTApi::VCERT_AttachSignFile(TVcertContext ctx, const char* dataFile, const char* signFile, const char* outFile) const
{
    return entry<TVcertAttachSignFile>(TDLLProcs::fnAttachSignFile)(ctx, dataFile, signFile, outFile);
}

bool GetProviderFileVersion(const QString& fileName, quint16& major, quint16& minor, quint16& release, quint16& build)
{
    // This really loads the file, so its initialisation code runs. If the library is already in
    // use, only its reference count rises, and the later dlclose leaves the bound copy loaded.
    void* handle = ::dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return false;
    auto* version = reinterpret_cast<TTalvPkiVersion*>(::dlsym(handle, "TalvPkiVersion"));
    if (version != nullptr) {
        // Collected locally so that the caller's numbers change only when the export exists.
        uint16_t v[4] = {};
        version(&v[0], &v[1], &v[2], &v[3]);
        major = v[0];
        minor = v[1];
        release = v[2];
        build = v[3];
    }
    ::dlclose(handle);
    // The pointer is only compared with null here; after dlclose it must not be called.
    return version != nullptr;
}
