#pragma once

#include "crypto/PkiType.h"
#include "crypto/RovuriroCertificate.h"
#include "crypto/RovuriroSignature.h"
#include "crypto/VCertApi.h"

#include <QList>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// Receives the trace lines of opening a local session.
using TTraceLineCallback = std::function<void(const QString&)>;

// The process-wide lock that serialises opening local sessions and closing any.
std::mutex& ProviderLock();

// Set by the crypto wrapper when the alternative provider installation is
// detected; searches then never ask the provider for its flag 2.
inline std::atomic_bool ZpkiDetected{false};

// One open context of the provider library: a crypto session, local (on a
// personal and a local store) or through crypto servers. Every failure of the
// library is raised as ERovuriroError with the library's text.
class TRovuriroCryptoProvider
{
public:
    // Binds the library of the kind (PkiType.h); no context yet. libraryFile, when
    // given, is loaded in place of the kind's file.
    TRovuriroCryptoProvider(TPkiType aPkiType, bool aLocal, const QString& libraryFile = QString());
    // Creates a provider and opens a crypto-server context on the servers (at most 100).
    static std::unique_ptr<TRovuriroCryptoProvider> CreateRemote(TPkiType aPkiType, const QStringList& Servers,
                                                                 quint32 AInitFlags, quint32 ARPCTimeout,
                                                                 const QString& libraryFile = QString());
    // The same with the servers separated by commas.
    static std::unique_ptr<TRovuriroCryptoProvider> CreateRemote(TPkiType aPkiType, const QString& ServerList,
                                                                 quint32 AInitFlags, quint32 ARPCTimeout,
                                                                 const QString& libraryFile = QString());
    // Closes the context (failures of closing are not raised here; see Close).
    ~TRovuriroCryptoProvider();
    TRovuriroCryptoProvider(const TRovuriroCryptoProvider&) = delete;
    TRovuriroCryptoProvider& operator=(const TRovuriroCryptoProvider&) = delete;

    // Opens a local context; the callback, when given, receives the trace lines.
    void InitializeLocal(const QString& PSEPath, const QString& LocalPath, const TTraceLineCallback& log,
                         quint32 InitFlags, const QString& LdapPath);
    // Clears the session certificates and closes the context, raising a failure of the library.
    void Close();

    // Nothing for 0; else ERovuriroError with the library's text for the code.
    void CheckResult(quint32 code, const QString& sourceName) const;

    // The own certificates of the session (loaded on first use; none raises 0xE0700046).
    TRovuriroCertificates& SessionCertificates();
    // The session's own certificate: the one set, else the first of SessionCertificates.
    TRovuriroCertificate* SessionCertificate();
    // Sets it; a crypto-server session accepts only one of SessionCertificates (code 6).
    void SetSessionCertificate(const TRovuriroCertificatePtr& certificate);
    // A copy of the session certificate's identifier.
    TCertId CertId();
    bool CryptoServerMode() const { return !fLocalMode; }
    // The session certificate whose key identifier is that of the own
    // certificate of the alias, or null (nothing of the alias raises).
    TRovuriroCertificate* FindSessionCertificateByAlias(const QString& AAlias);

    // Searches the local store (and, with FindRemote, the LDAP directory) for
    // the certificates whose fields equal the values; answers how many were added
    // to Certificates (created when null). Certificates whose private key is not
    // valid now are left out unless the search names one certificate.
    int FindAllCertificates(std::unique_ptr<TRovuriroCertificates>& Certificates, const QList<TCertField>& fields,
                            const QStringList& values, bool FindRemote, bool UISelect, bool RaiseNotFoundError,
                            bool CheckAlgorithm);

    void SignFile(bool Pkcs7Format, const QString& DataFileName, const QString& SignedFileName, bool DetachedSign,
                  const QString& AddSignToFile, bool AddSessionCertificate, bool StreamSigning);
    void EncryptFile(bool Pkcs7Format, const QString& SourceFileName, const QString& EncryptedFileName,
                     const TRovuriroCertificates* Receivers, bool StreamEncryption);
    // Decrypts; SenderCertificate, when given, receives the sender (null when none is named).
    void DecryptFile(const QString& EncryptedFileName, const QString& DecryptedFileName,
                     TRovuriroCertificatePtr* SenderCertificate = nullptr);
    // Checks the signatures; answers whether all are valid. A file without
    // signatures or with an invalid one still gives its signatures.
    bool VerifyFile(std::unique_ptr<TRovuriroSignatures>& Signatures, const QString& SignedFileName,
                    const QString& UnsignedFileName, bool DeleteSignature);
    // The same on memory blocks; with DeleteSignature the data goes to UnsignedMem
    // (given memory of at least the signed block's size, or an empty block that
    // gets memory of the library: release it with FreeMemBlk).
    bool VerifyMem(std::unique_ptr<TRovuriroSignatures>& Signatures, const TMemBlk& SignedMem, TMemBlk* UnsignedMem,
                   bool DeleteSignature);
    // Hashes; the hash is a block of the library (FreeMemBlk).
    void HashFile(const QString& FileName, TMemBlk& Hash);
    void HashMem(const TMemBlk& InData, TMemBlk& Hash);
    // Releases a block the library allocated and empties it.
    void FreeMemBlk(TMemBlk& Mem);
    // Adds an encoded certificate to the local store.
    void AddCertificate(const TMemBlk& CertData);

    TVCERTApi& Api() const { return *fApi; }
    const std::shared_ptr<TVCERTApi>& SharedApi() const { return fApi; }
    TPkiType PkiType() const { return fPkiType; }
    TVcertContext Context() const { return fContext; }
    const QString& ProfileName() const { return fProfileName; }
    quint32 InitFlags() const { return fInitFlags; }
    const QString& LdapPath() const { return fLdapPath; }

    // The identifier a record names the session by: null for a local session;
    // the session certificate's for a crypto-server session (code 2 when none is set).
    const TCertId* SessionCertIdPtr(const QString& operation);

    // The receivers' certificate records laid one after another (code 4 for no
    // receivers or an empty one).
    std::vector<char> PrepareEncrypt(const TRovuriroCertificates* Receivers) const;

private:
    int FindCertificates(quint32 flags, const TCertId* id, TCertificateDecoder& templ, bool CheckAlgorithm,
                         bool RaiseNotFoundError, std::unique_ptr<TRovuriroCertificates>& list);
    std::unique_ptr<TRovuriroSignatures> SignaturesFromResult(TVerifyResult& result);

    std::shared_ptr<TVCERTApi> fApi;
    TPkiType fPkiType;
    TVcertContext fContext = nullptr;
    QString fPSEPath;
    QString fLocalPath;
    QString fLdapPath;
    bool fLocalMode = false;
    TRovuriroCertificatePtr fSessionCertificate;
    std::unique_ptr<TRovuriroCertificates> fSessionCertificates;
    QString fProfileName;
    quint32 fInitFlags = 0;
    quint32 fRPCTimeout = 0;
    QStringList fCryptoServers;
};
