#pragma once

#include "crypto/RovuriroCryptoProvider.h"

#include <array>
#include <memory>
#include <vector>

// The open crypto sessions (at most 4) and the default one. Encryption and
// decryption across all sessions go through the default session's library with
// every session's context.
class TRovuriroContainer
{
public:
    static constexpr int MaxProviders = 4;

    TRovuriroContainer() = default;
    TRovuriroContainer(const TRovuriroContainer&) = delete;
    TRovuriroContainer& operator=(const TRovuriroContainer&) = delete;

    int Count() const { return int(fCPList.size()); }
    int IndexOf(const TRovuriroCryptoProvider* provider) const;
    // The provider at the index; code 10 naming the index and the count when there is none.
    TRovuriroCryptoProvider* GetCP(int index) const;
    TRovuriroCryptoProvider* Default() const { return fDefault; }

    // Opens a local session of the kind and adds it. libraryFile, when given, is
    // loaded in place of the kind's library.
    void AddLocalCryptoProvider(TPkiType APkiType, const QString& APSEPath, const QString& ALocalStorePath,
                                const QString& ALDAPPath, quint32 aInitFlags, const QString& libraryFile = QString());
    // Opens a crypto-server session on the comma-separated servers and adds it.
    void AddRemoteCryptoProvider(TPkiType aPkiType, const QString& Servers, quint32 AInitFlags, quint32 ARPCTimeout,
                                 const QString& libraryFile = QString());
    // Adds an open session. A session of a kind already held whose certificate
    // has the same algorithm is refused (code 10, "уже загружен") and freed; one
    // whose algorithm is "GOST R 34.10-2001" becomes the default, as does the first.
    void AddCryptoProvider(std::unique_ptr<TRovuriroCryptoProvider> provider);
    // Rebuilds the context, identifier and status arrays (code 10 when empty).
    void Initialize();
    // Removes and frees a session; answers how many remain.
    int RemoveCryptoProvider(int Index);
    void SetDefaultCryptoProvider(int Index);
    void SetDefaultSessionCertificate(const TRovuriroCertificatePtr& certificate);
    // The result of the session at the index in the last container operation.
    quint32 ContextStatus(int index) const { return fStatuses.at(size_t(index)); }

    // Encrypts for the receivers through every session: a result of 1 to 4 is
    // success; 0 raises the first session's non-zero status; above 4 raises the result.
    quint32 EncryptFile(bool Pkcs7Format, const QString& SourceFileName, const QString& EncryptedFileName,
                        const TRovuriroCertificates* Receivers);
    // Decrypts with whichever session can; the sender comes from the first session whose status is 0.
    void DecryptFile(const QString& EncryptedFileName, const QString& DecryptedFileName,
                     TRovuriroCertificatePtr* SenderCertificate = nullptr);

    // The arrays handed to the library (for tests and the wrapper's traces).
    const std::array<TVcertContext, MaxProviders + 1>& Contexts() const { return fContexts; }
    const std::array<TCertId, MaxProviders>& MyCerts() const { return fMyCerts; }

private:
    void CheckContainerResult(quint32 result, const QString& sourceName) const;

    bool fLocalMode = false;
    std::vector<std::unique_ptr<TRovuriroCryptoProvider>> fCPList;
    TRovuriroCryptoProvider* fDefault = nullptr;
    std::array<TVcertContext, MaxProviders + 1> fContexts{};
    std::array<TCertId, MaxProviders> fMyCerts{};
    std::array<quint32, MaxProviders> fStatuses{};
};
