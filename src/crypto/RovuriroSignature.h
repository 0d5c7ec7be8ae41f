#pragma once

#include "crypto/RovuriroCertificate.h"

#include <QDateTime>

#include <memory>
#include <vector>

// One checked signature: its status (0 for a valid signature), the local time
// of signing and the signer's certificate when the provider knew it.
class TRovuriroSignature
{
public:
    TRovuriroSignature(TRovuriroCryptoProvider* CP, TRovuriroCertificatePtr certificate, quint32 status, QDateTime time)
        : fCP(CP), fCertificate(std::move(certificate)), fStatus(status), fTime(std::move(time)) {}

    TRovuriroCertificate* Certificate() const { return fCertificate.get(); }
    const TRovuriroCertificatePtr& SharedCertificate() const { return fCertificate; }
    quint32 Status() const { return fStatus; }
    // The provider's text for the status.
    QString StatusStr() const;
    const QDateTime& SignTime() const { return fTime; }

private:
    TRovuriroCryptoProvider* fCP;
    TRovuriroCertificatePtr fCertificate;
    quint32 fStatus;
    QDateTime fTime;
};

// The signatures of one check, in the order of the signed data.
class TRovuriroSignatures
{
public:
    int Count() const { return int(fList.size()); }
    TRovuriroSignature* SignatureAt(int index) const { return fList.at(size_t(index)).get(); }
    void Add(std::unique_ptr<TRovuriroSignature> signature) { fList.push_back(std::move(signature)); }

private:
    std::vector<std::unique_ptr<TRovuriroSignature>> fList;
};
