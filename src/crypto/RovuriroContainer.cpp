/*
 * Holds the open crypto sessions and runs file encryption and decryption over all of them in one
 * library call. The arrays given to the library follow the order of fCPList, so index i means the
 * same session in each. AddLocalCryptoProvider, AddRemoteCryptoProvider and RemoveCryptoProvider
 * rebuild them with Initialize; after AddCryptoProvider alone the caller must do so before an
 * operation. The default session supplies the library for the call and the error texts, and
 * CheckContainerResult judges the result.
 */
#include "crypto/RovuriroContainer.h"

#include "core/text/CodePages.h"
#include "crypto/RovuriroError.h"

namespace {

const QString kGost2001 = QStringLiteral("GOST R 34.10-2001");

QString algorithmOf(TRovuriroCryptoProvider& provider)
{
    // Without a chosen session certificate this searches the library, so a session that has no
    // usable certificate of its own raises here and is not added.
    TRovuriroCertificate* cert = provider.SessionCertificate();
    return cert != nullptr ? cert->Algorithm() : QString();
}

} // namespace

int TRovuriroContainer::IndexOf(const TRovuriroCryptoProvider* provider) const
{
    for (size_t i = 0; i < fCPList.size(); ++i)
        if (fCPList[i].get() == provider)
            return int(i);
    return -1;
}

TRovuriroCryptoProvider* TRovuriroContainer::GetCP(int index) const
{
    if (index < 0 || index >= Count())
        throw ERovuriroError(QStringLiteral("Обращение к несуществующему профилю %1 контейнера, содержащего %2 профилей")
                                 .arg(index)
                                 .arg(Count()),
                             RovuriroContainerError, QStringLiteral("TRovuriroContainer.GetCP"));
    return fCPList[size_t(index)].get();
}

void TRovuriroContainer::AddLocalCryptoProvider(TPkiType APkiType, const QString& APSEPath,
                                                const QString& ALocalStorePath, const QString& ALDAPPath,
                                                quint32 aInitFlags, const QString& libraryFile)
{
    // The session is opened before it is added, because AddCryptoProvider reads the algorithm from
    // its certificate.
    auto provider = std::make_unique<TRovuriroCryptoProvider>(APkiType, true, libraryFile);
    provider->InitializeLocal(APSEPath, ALocalStorePath, TTraceLineCallback(), aInitFlags, ALDAPPath);
    AddCryptoProvider(std::move(provider));
    Initialize();
}

void TRovuriroContainer::AddRemoteCryptoProvider(TPkiType aPkiType, const QString& Servers, quint32 AInitFlags,
                                                 quint32 ARPCTimeout, const QString& libraryFile)
{
    AddCryptoProvider(TRovuriroCryptoProvider::CreateRemote(aPkiType, Servers, AInitFlags, ARPCTimeout, libraryFile));
    Initialize();
}

void TRovuriroContainer::AddCryptoProvider(std::unique_ptr<TRovuriroCryptoProvider> provider)
{
    const QString algorithm = algorithmOf(*provider);
    for (const auto& held : fCPList)
        if (held->PkiType() == provider->PkiType() && algorithmOf(*held) == algorithm) {
            // The name is read before reset frees the session, since the message needs it.
            const QString profile = provider->ProfileName();
            provider.reset();
            throw ERovuriroError(
                QStringLiteral("Ошибка при загрузке профиля Rovuriro \"%1\": профиль с алгоритмом \"%2\" уже загружен")
                    .arg(profile, algorithm),
                RovuriroContainerError, QStringLiteral("TRovuriroContainer.AddCryptoProvider"));
        }
    // Tested before push_back, so a fifth session is freed with the parameter and the container
    // stays as it was.
    if (Count() >= MaxProviders)
        throw ERovuriroError(QStringLiteral("Контейнер не может содержать более %1 профилей").arg(MaxProviders),
                             RovuriroContainerError, QStringLiteral("TRovuriroContainer.AddCryptoProvider"));
    // The list holds sessions through unique_ptr, so this address stays valid when the vector
    // grows or moves its elements.
    TRovuriroCryptoProvider* added = provider.get();
    fCPList.push_back(std::move(provider));
    if (fDefault == nullptr || algorithm == kGost2001)
        fDefault = added;
}

void TRovuriroContainer::Initialize()
{
    if (fCPList.empty())
        throw ERovuriroError(QStringLiteral("Не загружено ни одного профиля Rovuriro"), RovuriroContainerError,
                             QStringLiteral("TRovuriroContainer.Initialize"));
    // The array has one slot more than MaxProviders, so even four contexts are followed by a null.
    fContexts.fill(nullptr);
    for (size_t i = 0; i < fCPList.size(); ++i) {
        fContexts[i] = fCPList[i]->Context();
        if (fCPList[i]->CryptoServerMode())
            fMyCerts[i] = fCPList[i]->CertId();
    }
    fStatuses.fill(0);
}

int TRovuriroContainer::RemoveCryptoProvider(int Index)
{
    TRovuriroCryptoProvider* removed = GetCP(Index);
    // fDefault dangles once erase frees its session, so whether it must be replaced is settled
    // first.
    const bool wasDefault = removed == fDefault;
    fCPList.erase(fCPList.begin() + Index);
    // The identifiers move with their sessions; the freed slot at the end is zeroed.
    for (size_t i = size_t(Index); i + 1 < fMyCerts.size(); ++i)
        fMyCerts[i] = fMyCerts[i + 1];
    fMyCerts.back() = TCertId{};
    if (fCPList.empty()) {
        fDefault = nullptr;
        fContexts.fill(nullptr);
        return 0;
    }
    // Rebuilding closes the gap in the contexts: removing index 0 of A, B, C leaves B, C and
    // nulls. If the default session went, the last one left takes its place.
    Initialize();
    if (wasDefault)
        fDefault = fCPList.back().get();
    return Count();
}

void TRovuriroContainer::SetDefaultCryptoProvider(int Index) { fDefault = GetCP(Index); }

void TRovuriroContainer::SetDefaultSessionCertificate(const TRovuriroCertificatePtr& certificate)
{
    if (fDefault == nullptr)
        throw ERovuriroError(QStringLiteral("Не загружено ни одного профиля Rovuriro"), RovuriroContainerError,
                             QStringLiteral("TRovuriroContainer.SetDefaultSessionCertificate"));
    fDefault->SetSessionCertificate(certificate);
    // The identifiers in fMyCerts come from the session certificates, so the arrays are rebuilt
    // after a change.
    Initialize();
}

void TRovuriroContainer::CheckContainerResult(quint32 result, const QString& sourceName) const
{
    if (result >= 1 && result <= quint32(MaxProviders))
        return;
    // CheckResult returns for a zero status and throws for the first other one, so the error after
    // the loop is reached only when all statuses are zero.
    if (result == 0) {
        // A failure of every session: the first non-zero status tells why.
        for (quint32 status : fStatuses)
            fDefault->CheckResult(status, sourceName);
        throw ERovuriroError(QStringLiteral("Ни один профиль контейнера не выполнил операцию"), RovuriroContainerError,
                             sourceName);
    }
    fDefault->CheckResult(result, sourceName);
}

quint32 TRovuriroContainer::EncryptFile(bool Pkcs7Format, const QString& SourceFileName,
                                        const QString& EncryptedFileName, const TRovuriroCertificates* Receivers)
{
    TRovuriroCryptoProvider* cp = Default();
    if (cp == nullptr)
        throw ERovuriroError(QStringLiteral("Не загружено ни одного профиля Rovuriro"), RovuriroContainerError,
                             QStringLiteral("TRovuriroContainer.EncryptFile"));
    // PrepareEncrypt refuses a null or empty list, which is why Receivers is used below without a
    // test. The params only point into records, so the buffer must live until the call returns.
    const std::vector<char> records = cp->PrepareEncrypt(Receivers);
    const TEncryptParams params{Pkcs7Format ? 1u : 0u, fMyCerts.data(), quint32(Receivers->Count()), records.data()};
    // Cleared so that a status left by an earlier operation is not taken for one of this call.
    fStatuses.fill(0);
    const QByteArray in = UnicodeToAnsi(SourceFileName), out = UnicodeToAnsi(EncryptedFileName);
    const quint32 result = cp->Api().VCERT_ContainerEncryptFile(fContexts.data(), &params, in.constData(),
                                                               out.constData(), fStatuses.data());
    CheckContainerResult(result, QStringLiteral("VCERT_ContainerEncryptFile"));
    return result;
}

void TRovuriroContainer::DecryptFile(const QString& EncryptedFileName, const QString& DecryptedFileName,
                                     TRovuriroCertificatePtr* SenderCertificate)
{
    TRovuriroCryptoProvider* cp = Default();
    if (cp == nullptr)
        throw ERovuriroError(QStringLiteral("Не загружено ни одного профиля Rovuriro"), RovuriroContainerError,
                             QStringLiteral("TRovuriroContainer.DecryptFile"));
    const TDecryptParams params{0, fMyCerts.data(), VCERT_FIELDS_ALL};
    // Zeroed so that a first word still 0 after the call tells that no sender was delivered.
    std::vector<char> sender(size_t(cp->Api().CertificateSize()), 0);
    fStatuses.fill(0);
    const QByteArray in = UnicodeToAnsi(EncryptedFileName), out = UnicodeToAnsi(DecryptedFileName);
    const quint32 result = cp->Api().VCERT_ContainerDecryptFile(fContexts.data(), &params, in.constData(),
                                                               out.constData(), sender.data(), fStatuses.data());
    CheckContainerResult(result, QStringLiteral("VCERT_ContainerDecryptFile"));
    // Emptied before the sender is looked at, so a file without a sender certificate answers null
    // and not an older certificate.
    if (SenderCertificate != nullptr)
        SenderCertificate->reset();
    if (reinterpret_cast<const quint32*>(sender.data())[0] == 0)
        return;
    for (int i = 0; i < Count(); ++i) {
        if (fStatuses[size_t(i)] != 0)
            continue;
        // The sender record is freed or taken over with the library and context of the session
        // that reported success. With statuses 5, 0, 0 that is the session at index 1.
        TRovuriroCryptoProvider* from = fCPList[size_t(i)].get();
        if (SenderCertificate == nullptr) {
            from->Api().VCERT_FreeDecryptResult(from->Context(), sender.data());
            return;
        }
        try {
            *SenderCertificate = TRovuriroCertificate::CreateFromRecord(from, sender.data());
        } catch (...) {
            from->Api().VCERT_FreeDecryptResult(from->Context(), sender.data());
            throw;
        }
        return;
    }
    // No session has status 0 although a sender was delivered; the record is freed through the
    // default session.
    cp->Api().VCERT_FreeDecryptResult(cp->Context(), sender.data());
}
