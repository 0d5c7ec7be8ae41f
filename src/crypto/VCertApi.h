#pragma once

#include "core/Exceptions.h"
#include "crypto/VcertAbi.h"

#include <QString>

#include <array>

// The binding of one loaded copy of the crypto provider library: the library
// is loaded by file name, its entry points are looked up by name and offered as
// typed calls, and a result code's text is read from it.

// The entry points in the order of their binding; each is exported as "VCERT_"
// followed by the value's name without "fn".
enum class TDLLProcs {
    fnAddCRL,
    fnAddCertificate,
    fnAllocMem,
    fnDecryptAndVerifyFile,
    fnDecryptAndVerifyMem,
    fnDecryptFile,
    fnDecryptMem,
    fnEncryptFile,
    fnEncryptMem,
    fnEncryptedInfoFile,
    fnEncryptedInfoMem,
    fnFindCert,
    fnFreeCert,
    fnFreeCertId,
    fnFreeDecryptResult,
    fnFreeEncryptedInfoResult,
    fnFreeFindResult,
    fnFreeMem,
    fnFreeSignedInfoResult,
    fnFreeVerifyResult,
    fnGenRandom,
    fnGetErrorText,
    fnHashFile,
    fnHashMem,
    fnInitialize,
    fnInitializeEx,
    fnMatch,
    fnParseCert,
    fnImportMem,
    fnImportFile,
    fnExportMem,
    fnExportFile,
    fnDetachSignMem,
    fnDetachSignFile,
    fnAttachSignMem,
    fnAttachSignFile,
    fnSetAuthData,
    fnShowCertificate,
    fnSignAndEncryptFile,
    fnSignAndEncryptMem,
    fnSignFile,
    fnSignMem,
    fnSignedInfoFile,
    fnSignedInfoMem,
    fnUninitialize,
    fnVerifyAndSignFile,
    fnVerifyAndSignMem,
    fnVerifyFile,
    fnVerifyMem,
    fnUpdateCRLs,
    fnVerifyCert,
    fnReallocMem,
    fnSignHashMem,
    fnVerifyHashMem,
    fnCopyCert,
    fnCtrl,
    fnCreateSession,
    fnFreeSession,
    fnSessionExport,
    fnSessionImport,
    fnSessionDerive,
    fnSessionEncrypt,
    fnSessionDecrypt,
    fnCreateConnection,
    fnFreeConnection,
    fnClientStep1,
    fnServerStep2,
    fnClientStep3,
    fnServerStep4,
    fnClientStep5,
    fnConnectionEncrypt,
    fnConnectionDecrypt,
    fnConnectionCtrl,
    fnEncodeMem,
    fnDecodeMem,
    fnDuplicateContext,
    fnVerifyCertificatePolicy,
    fnAuthorize,
    fnGetErrorLine,
    fnContainerEncryptMem,
    fnContainerDecryptMem,
    fnContainerEncryptedInfoMem,
    fnContainerEncryptFile,
    fnContainerDecryptFile,
    fnContainerEncryptedInfoFile,
    fnCheckExpiringCertKey,
    fnParseCrl,
    fnFreeCrl,
    fnVerifyCrlPolicy,
    fnShowCrl,
    fnGetPkcs7InfoMem,
    fnGetPkcs7InfoFile,
    fnFreePkcs7Info,
    fnStrSignFile,
    fnStrVerifyFile,
    fnStrEncryptFile,
    fnStrDecryptFile,
    fnStrEncryptedInfoFile
};
inline constexpr int DLLProcCount = 98;

// The exported name of an entry point ("VCERT_" and its name).
QString VcertEntryName(TDLLProcs proc);

// Bits of the certificate record's information mask (bit numbers 0 to 18).
enum TCertField {
    FIELD_SERIAL, FIELD_ISSUER, FIELD_SUBJECT, FIELD_ISSUERUID, FIELD_SUBJECTUID, FIELD_NOTBEFORE, FIELD_NOTAFTER,
    FIELD_KEYUSAGE, FIELD_ISSUERALTNAME, FIELD_SUBJECTALTNAME, FIELD_EXTKEYUSAGE, FIELD_POLICY, FIELD_EXTENSIONS,
    FIELD_NOTBEFOREPRIVATE, FIELD_NOTAFTERPRIVATE, FIELD_KEYID, FIELD_CERTENCODED, FIELD_CERTHASH, FIELD_ALGORITHM
};

// The mask bit of a field.
constexpr quint32 FieldBit(TCertField field) { return 1u << field; }

// Bits of the 16-bit key-usage field (bit numbers 0 to 8).
enum TKeyUsage {
    KEYUSAGE_DIGITAL_SIGNATURE, KEYUSAGE_NON_REPUDATION, KEYUSAGE_KEY_ENCIPHERMENT, KEYUSAGE_DATA_ENCIPHERMENT,
    KEYUSAGE_KEY_AGREEMENT, KEYUSAGE_KEY_CERT_SIGN, KEYUSAGE_CRL_SIGN, KEYUSAGE_ENCIPHER_ONLY, KEYUSAGE_DECIPHER_ONLY
};

// The library cannot be loaded, or an entry point it lacks was called.
ZELT_DECLARE_EXCEPTION(EVcertBindingError, Exception);

class TVCERTApi
{
public:
    // Loads the library (the system's search for libraries applies to a bare
    // name) and binds every entry point; an entry point the library lacks stays
    // empty and raises EVcertBindingError naming it when called. aLocal is
    // accepted and not used. EVcertBindingError "Error while loading library "
    // + the name + "\r\n" + the system's message when it cannot be loaded.
    TVCERTApi(bool aLegacy, bool aLocal, const QString& aDllName);
    ~TVCERTApi();
    TVCERTApi(const TVCERTApi&) = delete;
    TVCERTApi& operator=(const TVCERTApi&) = delete;

    // True for the older generation of the library.
    bool Legacy() const { return fLegacy; }
    // The file the library was loaded from.
    const QString& DllName() const { return fDllName; }
    // The size of a certificate record, the stride of records in results.
    int CertificateSize() const { return fLegacy ? int(sizeof(TCertificateLegacy)) : int(sizeof(TCertificate)); }
    // The bound address of an entry point, or null when the library lacks it.
    void* Proc(TDLLProcs proc) const { return fProcs[size_t(proc)]; }

    // The library's text for a result code, trimmed; never raises for an unknown code.
    QString VCERT_GetErrorText(quint32 error) const;

    // The typed entry points (arguments as the library defines them).
    quint32 VCERT_InitializeEx(quint32 mode, const void* params, TVcertContext* ctx) const;
    quint32 VCERT_Uninitialize(TVcertContext ctx) const;
    quint32 VCERT_FindCert(TVcertContext ctx, const void* findParams, TFindResult* result) const;
    quint32 VCERT_ParseCert(TVcertContext ctx, const TMemBlk* encoded, quint32 mask, void* record) const;
    void VCERT_FreeCert(TVcertContext ctx, void* record) const;
    void* VCERT_AllocMem(TVcertContext ctx, quint32 length) const;
    void VCERT_FreeMem(TVcertContext ctx, void* data) const;
    quint32 VCERT_SignFile(TVcertContext ctx, const TSignParams* params, const char* dataFile, const char* addToFile,
                           const char* outFile) const;
    quint32 VCERT_StrSignFile(TVcertContext ctx, const TSignParams* params, const char* dataFile,
                              const char* addToFile, const char* outFile) const;
    quint32 VCERT_SignedInfoFile(TVcertContext ctx, const char* file, TSignedInfoResult* result) const;
    void VCERT_FreeSignedInfoResult(TVcertContext ctx, TSignedInfoResult* result) const;
    quint32 VCERT_VerifyFile(TVcertContext ctx, const TVerifyParams* params, const char* dataFile,
                             const char* signedFile, const char* outFile, TVerifyResult* result) const;
    quint32 VCERT_VerifyMem(TVcertContext ctx, const TVerifyParams* params, const TMemBlk* data,
                            const TMemBlk* signedData, TMemBlk* out, TVerifyResult* result) const;
    quint32 VCERT_EncryptFile(TVcertContext ctx, const TEncryptParams* params, const char* inFile,
                              const char* outFile) const;
    quint32 VCERT_StrEncryptFile(TVcertContext ctx, const TEncryptParams* params, const char* inFile,
                                 const char* outFile) const;
    quint32 VCERT_DecryptFile(TVcertContext ctx, const TDecryptParams* params, const char* inFile,
                              const char* outFile, void* senderRecord) const;
    void VCERT_FreeDecryptResult(TVcertContext ctx, void* senderRecord) const;
    quint32 VCERT_ContainerEncryptFile(const TVcertContext* contexts, const TEncryptParams* params,
                                       const char* inFile, const char* outFile, quint32* statuses) const;
    quint32 VCERT_ContainerDecryptFile(const TVcertContext* contexts, const TDecryptParams* params,
                                       const char* inFile, const char* outFile, void* senderRecord,
                                       quint32* statuses) const;
    quint32 VCERT_HashFile(TVcertContext ctx, const char* file, TMemBlk* hash) const;
    quint32 VCERT_HashMem(TVcertContext ctx, const TMemBlk* data, TMemBlk* hash) const;
    quint32 VCERT_AddCertificate(TVcertContext ctx, const TAddParams* params, const TMemBlk* encoded) const;
    quint32 VCERT_AddCRL(TVcertContext ctx, const TAddParams* params, const TMemBlk* encoded) const;
    quint32 VCERT_UpdateCRLs(TVcertContext ctx) const;
    quint32 VCERT_Ctrl(TVcertContext ctx, quint32 command, TMemBlk* block) const;
    quint32 VCERT_Authorize(TVcertContext ctx, const TCertId* id, quint32 function, const TMemBlk* password) const;
    quint32 VCERT_DetachSignFile(TVcertContext ctx, const char* signedFile, const char* dataFile,
                                 const char* signFile) const;
    quint32 VCERT_AttachSignFile(TVcertContext ctx, const char* dataFile, const char* signFile,
                                 const char* outFile) const;

private:
    // The bound entry point as a function of type Fn; raises when it is empty.
    template <class Fn>
    Fn* entry(TDLLProcs proc) const;

    bool fLegacy;
    QString fDllName;
    void* fDllHandle = nullptr;
    std::array<void*, DLLProcCount> fProcs{};
};

// The four version numbers that a provider library file declares of itself
// ("TalvPkiVersion"); false (numbers untouched) when it cannot be loaded or
// declares none.
bool GetProviderFileVersion(const QString& fileName, quint16& major, quint16& minor, quint16& release, quint16& build);
