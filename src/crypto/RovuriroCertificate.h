#pragma once

#include "crypto/CertificateDecoders.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class TRovuriroCryptoProvider;
class TVCERTApi;

// One decoded certificate: the provider's record held by a decoder of the
// provider's generation, and the identifier by which the provider names it
// (its hash, else its key identifier, else issuer and serial number).
class TRovuriroCertificate
{
public:
    // Decodes an encoded certificate through the provider (VCERT_ParseCert).
    static std::shared_ptr<TRovuriroCertificate> Create(TRovuriroCryptoProvider* CP, const TMemBlk& MemBlk);
    // Takes over a record the provider filled (its texts are freed with the
    // certificate). Without a provider the record is the system's own: its issuer
    // and serial-number texts were malloc'd and are freed with the certificate.
    // ERovuriroError code 1 when the record identifies no certificate.
    static std::shared_ptr<TRovuriroCertificate> CreateFromRecord(TRovuriroCryptoProvider* CP, const void* record);
    ~TRovuriroCertificate();
    TRovuriroCertificate(const TRovuriroCertificate&) = delete;
    TRovuriroCertificate& operator=(const TRovuriroCertificate&) = delete;

    quint32 Fields() const { return fDecoder->GetFields(); }
    QString Issuer() const;
    QString SerialNumber() const;
    QString Subject() const;
    QString Algorithm() const;
    QDateTime NotBefore() const;
    QDateTime NotAfter() const;
    QString IssuerUID() const;
    QString SubjectUID() const;
    quint16 KeyUsage() const { return fDecoder->GetKeyUsage(); }
    QDateTime NotBeforePrivate() const;
    QDateTime NotAfterPrivate() const;
    const TAltNameLegacy* IssuerAltName() const { return fDecoder->GetIssuerAltName(); }
    const TAltNameLegacy* SubjectAltName() const { return fDecoder->GetSubjectAltName(); }
    QString KeyId() const;
    quint32 PolicyNum() const { return fDecoder->GetPolicyNum(); }
    const TPolicy* Policies() const { return fDecoder->GetPolicies(); }
    quint32 ExtKeyUsageNum() const { return fDecoder->GetExtKeyUsageNum(); }
    const TExtKeyUsage* ExtKeyUsage() const { return fDecoder->GetExtKeyUsage(); }
    quint32 ExtensionNum() const { return fDecoder->GetExtensionNum(); }
    const TCertExtension* Extensions() const { return fDecoder->GetExtensions(); }
    TMemBlk CertEncoded() const { return fDecoder->GetCertEncoded(); }
    TMemBlk CertHash() const { return fDecoder->GetCertHash(); }
    // The record (of the provider's generation).
    const void* Certificate() const { return fDecoder->GetRecord(); }
    const TCertificateDecoder& Decoder() const { return *fDecoder; }
    // The provider whose library decoded it (null for the system's own);
    // valid while that provider lives.
    TRovuriroCryptoProvider* CryptoProvider() const { return fCP; }
    const TCertId& CertId() const { return fCertId; }
    // True when the private key's period does not include now.
    bool IsExpired() const;
    // The number of certificate lists holding it.
    int ListCount() const { return fListCount; }

private:
    friend class TRovuriroCertificates;
    TRovuriroCertificate() = default;

    TRovuriroCryptoProvider* fCP = nullptr;
    std::shared_ptr<TVCERTApi> fApi; // keeps the library loaded until the record is freed
    void* fContext = nullptr;
    std::unique_ptr<TCertificateDecoder> fDecoder;
    TCertId fCertId{};
    std::atomic<int> fListCount{0};
};

using TRovuriroCertificatePtr = std::shared_ptr<TRovuriroCertificate>;

// A list of certificates shared by count: a certificate lives while any list
// (or other holder) has it, and each list it is in counts in its ListCount.
class TRovuriroCertificates
{
public:
    TRovuriroCertificates() = default;
    ~TRovuriroCertificates() { Clear(); }
    TRovuriroCertificates(const TRovuriroCertificates&) = delete;
    TRovuriroCertificates& operator=(const TRovuriroCertificates&) = delete;

    int Count() const { return int(fList.size()); }
    // Appends the certificate; answers its index.
    int Add(TRovuriroCertificatePtr certificate);
    void Delete(int index);
    void Clear();
    TRovuriroCertificate* CertAt(int index) const { return fList.at(size_t(index)).get(); }
    const TRovuriroCertificatePtr& SharedAt(int index) const { return fList.at(size_t(index)); }
    int IndexOf(const TRovuriroCertificate* certificate) const;

private:
    std::vector<TRovuriroCertificatePtr> fList;
};
