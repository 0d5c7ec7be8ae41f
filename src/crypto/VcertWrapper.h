#pragma once

#include "crypto/CertCache.h"
#include "crypto/CryptoProfiles.h"
#include "crypto/CryptoServerParams.h"
#include "crypto/LDAPDictionaries.h"
#include "crypto/LDAPDictionaryCertLists.h"
#include "crypto/LastCryptoError.h"
#include "crypto/RovuriroContainer.h"
#include "crypto/RovuriroEKUs.h"
#include "crypto/VCertErrors.h"

#include <QBuffer>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

// The crypto service of the workstation: it opens and closes crypto sessions
// (local ones from a crypto profile, or one on the crypto servers), signs and
// checks files and memory, moves signatures into and out of files, encrypts
// for recipients named by subject, decrypts, hashes, adds certificates and
// revocation lists, and lists the certificates of the local store and of the
// LDAP directories. Its own failures and the results it checks itself raise
// EVCertError; the provider objects' failures pass as ERovuriroError. Every
// trace line goes to the shared trace, category "VCERT".
class TVcertWrapper
{
public:
    // Per-session marks of a recipient lookup: a recipient certificate of the
    // session's algorithm was found.
    using TSessionMarks = std::array<bool, TRovuriroContainer::MaxProviders + 1>;
    // Waits between two tries of an operation the provider reports busy.
    using TPause = std::function<void(int milliseconds)>;

    TVcertWrapper();
    ~TVcertWrapper();
    TVcertWrapper(const TVcertWrapper&) = delete;
    TVcertWrapper& operator=(const TVcertWrapper&) = delete;

    // --- sessions ---
    bool Initialized() const { return FApi->Count() > 0; }
    int ContextCount() const { return FApi->Count(); }
    // The default session's context handle (null without a session).
    TVcertContext Context() const;
    // Opens a session (crypto-server or local by UseServer) when none is open or
    // AddOneMoreContext is set.
    void Initialize(bool AddOneMoreContext = false);
    // Opens a local session from a profile: the named one, or with ChooseProfile
    // the only one or the one the user chooses (ChooseOneOf; cancelling raises
    // EAbort). Answers the profile's name.
    QString InitializeWithProfile(const QString& ProfileName, bool ChooseProfile);
    // Opens the crypto-server session with the parameters (read from the default
    // settings key when null), unless a session is open.
    void InitializeRemote(const TCryptoServerParams* ACSParams);
    // Closes session ContextNum, or every session for -1.
    void Done(int ContextNum = -1);
    int ActiveContextNum() const;
    // Makes session N the default.
    void SetActiveContextNum(int value);
    // Session N's own certificate.
    TRovuriroCertificate* SessionCertificate(int N) const;
    // The default session's own certificate, its subject and its algorithm.
    TRovuriroCertificate* MyCert() const;
    QString OwnSubject() const;
    QString OwnCertGost() const;
    TRovuriroContainer& Api() const { return *FApi; }

    // --- settings ---
    TPkiType PkiType() const { return TPkiType(FCryptoParams->CryptoAPIType()); }
    void SetPkiType(TPkiType value) { FCryptoParams->SetCryptoAPIType(int(value)); }
    const TpkiTypes& AllowedPkitypes() const { return FAllowedPkitypes; }
    // Raises "Set TVcertWrapper.AllowedPkitypes prior to initialize TVcertWrapper!"
    // while a session is open; reads the directories of the new kinds.
    void SetAllowedPkitypes(const TpkiTypes& value);
    bool UseServer() const { return FUseServer; }
    // Switching it on clears the init flags.
    void SetUseServer(bool value);
    quint32 InitializationFlags() const { return FInitializationFlags; }
    void SetInitializationFlags(quint32 value) { FInitializationFlags = value; }
    QString ServerString() const { return FCryptoParams->ServerAddress(); }
    void SetServerString(const QString& value) { FCryptoParams->SetServerAddress(value); }
    QString CrSrvPassword() const { return FCryptoParams->Password(); }
    void SetCrSrvPassword(const QString& value) { FCryptoParams->SetPassword(value); }
    const QString& PSEPath() const { return FPSEPath; }
    void SetPSEPath(const QString& value) { FPSEPath = value; }
    const QString& LocalStorePath() const { return FLocalStorePath; }
    // Stored only when it differs without regard to case.
    void SetLocalStorePath(const QString& value);
    QString LDAPPath() const { return FCryptoParams->LDAPPath(); }
    void SetLDAPPath(const QString& value) { FCryptoParams->SetLDAPPath(value); }
    TCryptoServerParams& CryptoParams() const { return *FCryptoParams; }
    bool UseLdapDicts() const { return FUseLdapDicts; }
    void SetUseLdapDicts(bool value) { FUseLdapDicts = value; }
    bool UpdateCrlOnInit() const { return FUpdateCrlOnInit; }
    void SetUpdateCrlOnInit(bool value) { FUpdateCrlOnInit = value; }
    TLDAPDictionaries& LDAPDictionaries() const { return *FLDAPs; }
    TLDAPDictionariesCertLists& LDAPDictionariesCertLists() const { return *FLDAPDictionariesCertLists; }
    // The certificate list of the directory named by LDAPPath, or null.
    TLDAPDictionaryCertList* ActiveLdapCertList() const;
    const TRovuriroEKUs& EKUs() const { return *FEKUs; }
    bool UseCachedCerts() const { return FUseCachedCerts; }
    QDateTime LastChacheRefreshTime() const { return FCertCache->LastRefreshTime(); }
    // Reads the key usages and the LDAP directories anew (and the directories' lists).
    void ReloadDictionaries();
    // The provider library sessions load; the kind's own file when empty.
    void SetProviderLibraryFile(const QString& file) { FProviderLibraryFile = file; }
    // The wait between two tries (a sleep by default).
    void SetPause(TPause pause) { FPause = std::move(pause); }

    // --- signing and checking ---
    // Signs the file (detached, PKCS#7) into SignFileName (the file's name with
    // ".SGN" when empty), adding to the signatures there with KeepExistingSign.
    void SignFile(const QString& FileName, bool KeepExistingSign = false, const QString& SignFileName = QString(),
                  bool AddSignCertificate = true, bool StreamSigning = false);
    // Signs the file with the signature attached, into SignedFileName or in place.
    void SignFileAttached(const QString& FileName, const QString& SignedFileName = QString());
    // Gives the default session the password of its own key, which the personal
    // store keeps under it (signing and decrypting raise the provider's
    // VCERT_E_KEY_LOCKED until then); EVCertError VCERT_E_WRONG_KEY_PASSWORD when
    // the password does not open it. A key kept open needs nothing.
    void UnlockOwnKey(const QString& Password);
    // Check the detached signature file (".SGN" when empty), the attached
    // signatures of a file, or a signature block against a data block; each
    // answers the number of signatures, their statuses in LastVerifyResult.
    int CheckFileSign(const QString& FileName, const QString& SignFileName = QString());
    int CheckFileSignAttached(const QString& FileName);
    int CheckMemSign(const TMemBlk& MemIn, const TMemBlk& SignIn);
    int SignCount() const { return FLastVerifyResults ? FLastVerifyResults->Count() : 0; }
    TRovuriroSignature* LastVerifyResult(int index) const { return FLastVerifyResults->SignatureAt(index); }
    // Splits a signed file into data (DestFileName, or the file itself) and its
    // signature (SignFileName, ".SGN" when empty); a busy provider is tried again
    // up to 10 more times, 100 ms apart.
    void DetachFileSign(const QString& FileName, const QString& SignFileName = QString(),
                        const QString& DestFileName = QString());
    // Joins a file and its signature into DestFileName, or into the file itself.
    void AttachFileSign(const QString& FileName, const QString& SignFileName = QString(),
                        const QString& DestFileName = QString());
    int GetFileAttachedSignCount(const QString& FileName);
    bool FileHasAttachedSign(const QString& FileName) { return GetFileAttachedSignCount(FileName) > 0; }

    // --- encryption, decryption, hashing ---
    // Finds the valid certificates of the recipients (one subject per line) in
    // every session's local store, and in its LDAP directory while none is found.
    std::unique_ptr<TRovuriroCertificates> FindAbonentCerts(const QString& Abonents, TSessionMarks& marks);
    // Encrypts the file for every valid certificate of the recipients into
    // EncryptedFileName (the file's name with ".CRY" when empty). UseLdapDicts is
    // not used: the wrapper's own setting decides.
    void ContainerEncryptFile(const QString& Abonents, const QString& FileName, const QString& EncryptedFileName,
                              bool UseLdapDicts = true, bool MandatoryAllAbonents = false, bool StreamEncyption = false);
    // The recipients of the last encryption for whom no valid certificate was found.
    const QStringList& NotFoundedEncryptCerts() const { return FNotFoundedEncryptCerts; }
    // Decrypts; answers 0, or the code of the provider's failure.
    quint32 DecryptFile(const QString& InfileName, const QString& OutFileName);
    void ContainerDecryptFile(const QString& InfileName, const QString& OutFileName);
    const QString& LastDecryptedFile() const { return FLastDecryptedFile; }
    const QString& LastDecryptedTmpFile() const { return FLastDecryptedTmpFile; }
    // The file's hash by the default session.
    QByteArray GetFileHash(const QString& FileName);
    // The hash of the text's ANSI form, written into the stream (made when null) at position 0.
    void GetMemHashStream(const QString& MemIn, std::unique_ptr<QBuffer>& AStream);
    // The hash of the bytes as they are, by the default session.
    QByteArray GetMemHash(const QByteArray& MemIn);

    // --- certificates and revocation lists ---
    // The local store's certificates whose private key is valid now.
    void GetAllCertList(std::unique_ptr<TRovuriroCertificates>& Certificates);
    void FreeCertList(std::unique_ptr<TRovuriroCertificates>& Certificates) { Certificates.reset(); }
    // Every certificate of an LDAP directory (LDAPPath when empty), read in pages.
    void GetAllRemoteCertList(std::unique_ptr<TRovuriroCertificates>& ACertificates, const QString& ALdapPath);
    void AddCertificate(const TMemBlk& Certificate);
    void AddCertificate(const QString& CertificateFileName);
    void AddCRL(const TMemBlk& CRL);
    void AddCRL(const QString& CRLFileName);
    // Refreshes the revocation lists; false with the reason in ErrorMsg.
    bool UpdateCrl(bool StopOnErrors, QString& ErrorMsg);
    // Whether now lies within the certificate's and its private key's periods;
    // EVCertError when the certificate lacks any of the four dates.
    bool CertAndPrivateKeyNotExpired(const TRovuriroCertificate* Cert) const;
    bool IntendedForEncipherment(const TRovuriroCertificate* Cert) const;

    // --- the provider's programs ---
    // Whether the certificate-directory program named in the local machine's
    // settings exists; FireMCS starts it without waiting.
    bool MCSFound();
    void FireMCS();
    // The version the current kind's provider library declares ("5.2.350.0"), empty when none.
    QString GetRovuriroVersion() const;
    // True below version 5, or at 5 below release 347.
    bool NeedUpdateRovuriro() const;

    // Nothing for 0; otherwise EVCertError with the default session's text for
    // the code, under "Ошибка при вызове функции <name>" when a name is given.
    void CheckVCert(quint32 ResultCode, const QString& FunctionName = QString()) const;

private:
    void DetectZpki();
    void InitLocalContext();
    void InitRemoteContext();
    void FindMyCert();
    void Authorize(TRovuriroCryptoProvider& cp, const TCertId& id);
    void DoneContext(int index);
    void CheckIndex(int index, int low, const QString& name, int high) const;
    void ClearLdapCertLists(TPkiType kind);
    void DropLastResults() { FLastVerifyResults.reset(); }
    TRovuriroCryptoProvider& DefaultProvider(const QString& operation) const;
    QString LibraryFile() const;
    TCryptoProfiles& Profiles();
    void InternalContainerDecryptFile(const QString& InfileName, const QString& OutFileName);
    int InternalGetSignCount(const QString& FileName);
    // Checks the code of an operation that wrote output; with replaced given,
    // the output (a temporary file) takes that file's place, or is removed on failure.
    void TakeOutput(quint32 code, const QString& output, const QString& replaced);
    bool AcceptValidCert(const TRovuriroCertificatePtr& cert, TRovuriroCertificates& result);
    void TakeValidCerts(TRovuriroCertificates& found, TRovuriroCertificates& result, int session,
                        TSessionMarks& marks, bool& lineFound);

    std::unique_ptr<TRovuriroContainer> FApi;
    std::unique_ptr<TCryptoServerParams> FCryptoParams;
    bool FUseServer = false;
    QString FPSEPath;
    // The key store of the profile last opened by InitializeWithProfile.
    QString FOpenedProfilePse;
    QString FLocalStorePath;
    std::unique_ptr<TRovuriroSignatures> FLastVerifyResults;
    QString FLastDecryptedFile;
    QString FLastDecryptedTmpFile;
    QStringList FNotFoundedEncryptCerts;
    QString FMCSPath;
    std::unique_ptr<TRovuriroEKUs> FEKUs;
    std::unique_ptr<TLDAPDictionaries> FLDAPs;
    quint32 FInitializationFlags = 2;
    bool FUpdateCrlOnInit = false;
    std::unique_ptr<TLDAPDictionariesCertLists> FLDAPDictionariesCertLists;
    bool FUseLdapDicts = true;
    int FActiveContextNum = 0;
    std::unique_ptr<TCertCache> FCertCache;
    bool FUseCachedCerts = false;
    TpkiTypes FAllowedPkitypes{pkiLegacy, pkiRovuriro, pkiMicrosoft};
    std::unique_ptr<TCryptoProfiles> FProfiles;
    QString FProviderLibraryFile;
    TPause FPause;
};
