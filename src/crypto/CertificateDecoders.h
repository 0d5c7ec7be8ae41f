#pragma once

#include "crypto/PkiType.h"
#include "crypto/VcertAbi.h"

#include <QtGlobal>

#include <memory>

// Typed access to a certificate record of either library generation, held by
// value. Getters answer the stored values unchanged (texts as the library's
// pointers, times as raw seconds); setters store values unchanged and leave
// the information mask to SetFields. Search templates are decoders too.
class TCertificateDecoder
{
public:
    virtual ~TCertificateDecoder() = default;

    virtual quint32 GetFields() const = 0;
    virtual const char* GetIssuer() const = 0;
    virtual const char* GetSerialNumber() const = 0;
    virtual const char* GetSubject() const = 0;
    virtual const char* GetAlgorithm() const = 0;
    virtual quint32 GetNotBefore() const = 0;
    virtual quint32 GetNotAfter() const = 0;
    virtual const char* GetIssuerUID() const = 0;
    virtual const char* GetSubjectUID() const = 0;
    virtual quint16 GetKeyUsage() const = 0;
    virtual quint32 GetNotBeforePrivate() const = 0;
    virtual quint32 GetNotAfterPrivate() const = 0;
    // The address of the inline alternative-name block.
    virtual const TAltNameLegacy* GetIssuerAltName() const = 0;
    virtual const TAltNameLegacy* GetSubjectAltName() const = 0;
    virtual const char* GetKeyId() const = 0;
    virtual quint32 GetPolicyNum() const = 0;
    virtual const TPolicy* GetPolicies() const = 0;
    virtual quint32 GetExtKeyUsageNum() const = 0;
    virtual const TExtKeyUsage* GetExtKeyUsage() const = 0;
    virtual quint32 GetExtensionNum() const = 0;
    virtual const TCertExtension* GetExtensions() const = 0;
    // Copies of the blocks (the data stays the library's).
    virtual TMemBlk GetCertEncoded() const = 0;
    virtual TMemBlk GetCertHash() const = 0;
    // The address of the record and its size (the generation's).
    virtual void* GetRecord() = 0;
    virtual const void* GetRecord() const = 0;
    virtual int GetRecordSize() const = 0;

    virtual void SetFields(quint32 value) = 0;
    virtual void SetIssuer(const char* value) = 0;
    virtual void SetSubjectUID(const char* value) = 0;
    virtual void SetKeyUsage(quint16 value) = 0;
    virtual void SetSerialNumber(const char* value) = 0;
    virtual void SetSubject(const char* value) = 0;
    virtual void SetAlgorithm(const char* value) = 0;
    virtual void SetIssuerUID(const char* value) = 0;
    virtual void SetKeyId(const char* value) = 0;
    virtual void SetExtKeyUsageNum(quint32 value) = 0;
    virtual void SetExtKeyUsage(TExtKeyUsage* value) = 0;
};

// The decoder of one record layout; the two generations differ only in it.
template <class Record>
class TRecordDecoder : public TCertificateDecoder
{
public:
    quint32 GetFields() const override { return fCertificate.fields; }
    const char* GetIssuer() const override { return fCertificate.issuer; }
    const char* GetSerialNumber() const override { return fCertificate.serialNumber; }
    const char* GetSubject() const override { return fCertificate.subject; }
    const char* GetAlgorithm() const override { return fCertificate.algorithm; }
    quint32 GetNotBefore() const override { return fCertificate.notBefore; }
    quint32 GetNotAfter() const override { return fCertificate.notAfter; }
    const char* GetIssuerUID() const override { return fCertificate.issuerUID; }
    const char* GetSubjectUID() const override { return fCertificate.subjectUID; }
    quint16 GetKeyUsage() const override { return fCertificate.keyUsage; }
    quint32 GetNotBeforePrivate() const override { return fCertificate.notBeforePrivate; }
    quint32 GetNotAfterPrivate() const override { return fCertificate.notAfterPrivate; }
    const TAltNameLegacy* GetIssuerAltName() const override { return altName(fCertificate.issuerAltName); }
    const TAltNameLegacy* GetSubjectAltName() const override { return altName(fCertificate.subjectAltName); }
    const char* GetKeyId() const override { return fCertificate.keyId; }
    quint32 GetPolicyNum() const override { return fCertificate.policyNum; }
    const TPolicy* GetPolicies() const override { return fCertificate.policies; }
    quint32 GetExtKeyUsageNum() const override { return fCertificate.extKeyUsageNum; }
    const TExtKeyUsage* GetExtKeyUsage() const override { return fCertificate.extKeyUsage; }
    quint32 GetExtensionNum() const override { return fCertificate.extensionNum; }
    const TCertExtension* GetExtensions() const override { return fCertificate.extensions; }
    TMemBlk GetCertEncoded() const override { return fCertificate.certEncoded; }
    TMemBlk GetCertHash() const override { return fCertificate.certHash; }
    void* GetRecord() override { return &fCertificate; }
    const void* GetRecord() const override { return &fCertificate; }
    int GetRecordSize() const override { return int(sizeof(Record)); }

    void SetFields(quint32 value) override { fCertificate.fields = value; }
    void SetIssuer(const char* value) override { fCertificate.issuer = value; }
    void SetSubjectUID(const char* value) override { fCertificate.subjectUID = value; }
    void SetKeyUsage(quint16 value) override { fCertificate.keyUsage = value; }
    void SetSerialNumber(const char* value) override { fCertificate.serialNumber = value; }
    void SetSubject(const char* value) override { fCertificate.subject = value; }
    void SetAlgorithm(const char* value) override { fCertificate.algorithm = value; }
    void SetIssuerUID(const char* value) override { fCertificate.issuerUID = value; }
    void SetKeyId(const char* value) override { fCertificate.keyId = value; }
    void SetExtKeyUsageNum(quint32 value) override { fCertificate.extKeyUsageNum = value; }
    void SetExtKeyUsage(TExtKeyUsage* value) override { fCertificate.extKeyUsage = value; }

private:
    static const TAltNameLegacy* altName(const TAltNameLegacy& block) { return &block; }
    static const TAltNameLegacy* altName(const TAltName& block) { return &block.names; }

    Record fCertificate{};
};

// The older generation's decoder (pkiLegacy).
class TLegacyCertificateDecoder final : public TRecordDecoder<TCertificateLegacy>
{
};

// The current generation's decoder (pkiRovuriro, pkiMicrosoft).
class TCspCertificateDecoder final : public TRecordDecoder<TCertificate>
{
};

// A decoder of the kind's generation with an all-zero record.
std::unique_ptr<TCertificateDecoder> CreateDecoder(TPkiType kind);
// Copies a record from source into the decoder; answers the address just after it.
const void* ReadFrom(TCertificateDecoder& decoder, const void* source);
// Copies the decoder's record to target; answers the address just after it.
void* WriteTo(const TCertificateDecoder& decoder, void* target);
