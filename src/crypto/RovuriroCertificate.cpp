/*
 * Turns the provider's certificate records into shared certificate objects and keeps lists of
 * them. Create has the library parse encoded bytes and hands the record to CreateFromRecord, which
 * reads it into a decoder, picks the identifier and only then attaches the library and context.
 * From that point the destructor frees the record through the library; a record refused for want
 * of an identifier stays with the caller. The text and time getters convert the decoder's values
 * on each call.
 */
#include "crypto/RovuriroCertificate.h"

#include "core/Clock.h"
#include "core/text/CodePages.h"
#include "crypto/ProviderTime.h"
#include "crypto/RovuriroCryptoProvider.h"
#include "crypto/RovuriroError.h"
#include "crypto/VCertApi.h"

#include <cstdlib>

namespace {

QString ansiText(const char* text) { return text != nullptr ? AnsiToUnicode(QByteArray(text)) : QString(); }

} // namespace

std::shared_ptr<TRovuriroCertificate> TRovuriroCertificate::Create(TRovuriroCryptoProvider* CP, const TMemBlk& MemBlk)
{
    std::unique_ptr<TCertificateDecoder> record = CreateDecoder(CP->PkiType());
    CP->CheckResult(CP->Api().VCERT_ParseCert(CP->Context(), &MemBlk, VCERT_FIELDS_ALL, record->GetRecord()),
                    QStringLiteral("VCERT_ParseCert"));
    try {
        return CreateFromRecord(CP, record->GetRecord());
    } catch (...) {
        // A record that names no certificate is left to the caller of CreateFromRecord, so it is
        // freed here before the error goes on.
        CP->Api().VCERT_FreeCert(CP->Context(), record->GetRecord());
        throw;
    }
}

std::shared_ptr<TRovuriroCertificate> TRovuriroCertificate::CreateFromRecord(TRovuriroCryptoProvider* CP,
                                                                             const void* record)
{
    std::shared_ptr<TRovuriroCertificate> cert(new TRovuriroCertificate);
    cert->fDecoder = CreateDecoder(CP != nullptr ? CP->PkiType() : pkiRovuriro);
    ReadFrom(*cert->fDecoder, record);
    const TCertificateDecoder& d = *cert->fDecoder;
    const quint32 fields = d.GetFields();
    // The first identifier present wins: a record with both a hash and a key identifier is named
    // by its hash. The identifier holds addresses taken from the decoder, so it must not be used
    // after this certificate is gone.
    if ((fields & VCERT_FIELD_CERTHASH) != 0) {
        cert->fCertId = TCertId{CERTID_HASH, d.GetCertHash().size, uintptr_t(d.GetCertHash().data)};
    } else if ((fields & VCERT_FIELD_KEYID) != 0) {
        cert->fCertId = TCertId{CERTID_KEYID, uintptr_t(d.GetKeyId()), 0};
    } else if ((fields & VCERT_FIELD_ISSUER) != 0 && (fields & VCERT_FIELD_SERIAL) != 0) {
        cert->fCertId = TCertId{CERTID_ISSUER_SERIAL, uintptr_t(d.GetIssuer()), uintptr_t(d.GetSerialNumber())};
    } else {
        // The record stays its owner's: the caller frees it when the certificate cannot be made.
        cert->fDecoder.reset();
        throw ERovuriroError(QStringLiteral("В сертификате не определен ни идентификатор ключа, ни издатель и серийный номер"),
                             RovuriroNoCertificateId, QStringLiteral("TRovuriroCertificate.Create"));
    }
    // Attached last, because once fApi is set the destructor frees the record through the library,
    // and a refused record must stay with the caller.
    if (CP != nullptr) {
        cert->fCP = CP;
        cert->fApi = CP->SharedApi();
        cert->fContext = CP->Context();
    }
    return cert;
}

TRovuriroCertificate::~TRovuriroCertificate()
{
    // The decoder is gone when CreateFromRecord refused the record; there is then nothing to free.
    if (!fDecoder)
        return;
    if (fApi) {
        fApi->VCERT_FreeCert(fContext, fDecoder->GetRecord());
        return;
    }
    const quint32 fields = fDecoder->GetFields();
    if (fields & VCERT_FIELD_SERIAL)
        std::free(const_cast<char*>(fDecoder->GetSerialNumber()));
    if (fields & VCERT_FIELD_ISSUER)
        std::free(const_cast<char*>(fDecoder->GetIssuer()));
}

QString TRovuriroCertificate::Issuer() const { return ansiText(fDecoder->GetIssuer()); }
QString TRovuriroCertificate::SerialNumber() const { return ansiText(fDecoder->GetSerialNumber()); }
QString TRovuriroCertificate::Subject() const { return ansiText(fDecoder->GetSubject()); }
QString TRovuriroCertificate::Algorithm() const { return ansiText(fDecoder->GetAlgorithm()); }
QString TRovuriroCertificate::IssuerUID() const { return ansiText(fDecoder->GetIssuerUID()); }
QString TRovuriroCertificate::SubjectUID() const { return ansiText(fDecoder->GetSubjectUID()); }
QString TRovuriroCertificate::KeyId() const { return ansiText(fDecoder->GetKeyId()); }
QDateTime TRovuriroCertificate::NotBefore() const { return ProviderTimeToLocal(fDecoder->GetNotBefore()); }
QDateTime TRovuriroCertificate::NotAfter() const { return ProviderTimeToLocal(fDecoder->GetNotAfter()); }
QDateTime TRovuriroCertificate::NotBeforePrivate() const { return ProviderTimeToLocal(fDecoder->GetNotBeforePrivate()); }
QDateTime TRovuriroCertificate::NotAfterPrivate() const { return ProviderTimeToLocal(fDecoder->GetNotAfterPrivate()); }

bool TRovuriroCertificate::IsExpired() const
{
    const QDateTime now = Clock::now();
    // Both ends belong to the period: a moment equal to NotBeforePrivate or NotAfterPrivate is not
    // expired.
    return NotBeforePrivate() > now || NotAfterPrivate() < now;
}

int TRovuriroCertificates::Add(TRovuriroCertificatePtr certificate)
{
    // The certificate must not be null. It is counted before the move below empties the pointer.
    ++certificate->fListCount;
    fList.push_back(std::move(certificate));
    return int(fList.size()) - 1;
}

void TRovuriroCertificates::Delete(int index)
{
    // A bad index throws std::out_of_range before anything changes. The local copy keeps the
    // certificate alive past the erase, so that its count can still be lowered.
    TRovuriroCertificatePtr certificate = fList.at(size_t(index));
    fList.erase(fList.begin() + index);
    --certificate->fListCount;
}

void TRovuriroCertificates::Clear()
{
    // Going through Delete lowers each certificate's ListCount, and taking the last one shifts no
    // elements.
    while (!fList.empty())
        Delete(int(fList.size()) - 1);
}

int TRovuriroCertificates::IndexOf(const TRovuriroCertificate* certificate) const
{
    for (size_t i = 0; i < fList.size(); ++i)
        if (fList[i].get() == certificate)
            return int(i);
    return -1;
}
