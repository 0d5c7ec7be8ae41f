/*
 * Wraps one session with the provider's library: it opens a context, searches certificates, and
 * signs, encrypts, decrypts, checks and hashes through that context. A session is opened either by
 * InitializeLocal or by CreateRemote, and the operations need one of them to have succeeded. File
 * names go to the library as ANSI text, and CheckResult notes an outcome and turns a failure into
 * ERovuriroError. Certificate records that the library fills are handed to
 * TRovuriroCertificate::CreateFromRecord, whose object then frees their contents; records that are
 * skipped or refused are freed here.
 */
#include "crypto/RovuriroCryptoProvider.h"

#include "core/text/CodePages.h"
#include "crypto/LastCryptoError.h"
#include "crypto/ProviderTime.h"
#include "crypto/RovuriroError.h"

#include <cstring>

namespace {

const int kMaxCryptoServers = 100;
const quint32 kFindNamesOne = 0x10 | 0x20;

// The result codes a search without RaiseNotFoundError takes for "nothing found".
bool isNothingFound(quint32 code)
{
    return code == VCERT_E_CERT_NOT_FOUND || code == VCERT_E_CERT_NOT_IN_STORE || code == VCERT_E_STORE_EMPTY;
}

// The result codes a check accepts: the signatures found are delivered in each.
bool isAcceptedCheck(quint32 code)
{
    return code == VCERT_OK || code == VCERT_E_SOME_SIGNATURES_INVALID || code == VCERT_E_NO_SIGNATURES;
}

QByteArray ansi(const QString& text) { return UnicodeToAnsi(text); }

// A find record of the library's generation: header, template and mask.
template <class FindParams>
std::vector<char> findRecord(quint32 flags, const TCertId* id, const TCertificateDecoder& templ)
{
    std::vector<char> buffer(sizeof(FindParams), 0);
    auto* params = reinterpret_cast<FindParams*>(buffer.data());
    params->flags = flags;
    // Only the address is stored, so the identifier must live until the search has returned.
    params->id = id;
    WriteTo(templ, &params->templ);
    params->mask = VCERT_FIELDS_ALL;
    return buffer;
}

} // namespace

// One lock for the whole process, held by InitializeLocal and Close around the library's open and
// close calls. It is not recursive, so code holding it must not call either of them.
std::mutex& ProviderLock()
{
    static std::mutex lock;
    return lock;
}

TRovuriroCryptoProvider::TRovuriroCryptoProvider(TPkiType aPkiType, bool aLocal, const QString& libraryFile)
    : fApi(std::make_shared<TVCERTApi>(IsLegacyKind(aPkiType), aLocal,
                                       libraryFile.isEmpty() ? ProviderLibraryPath(aPkiType, aLocal) : libraryFile)),
      fPkiType(aPkiType)
{
}

std::unique_ptr<TRovuriroCryptoProvider> TRovuriroCryptoProvider::CreateRemote(TPkiType aPkiType,
                                                                               const QStringList& Servers,
                                                                               quint32 AInitFlags, quint32 ARPCTimeout,
                                                                               const QString& libraryFile)
{
    auto cp = std::make_unique<TRovuriroCryptoProvider>(aPkiType, false, libraryFile);
    cp->fInitFlags = AInitFlags;
    cp->fRPCTimeout = ARPCTimeout;
    cp->fCryptoServers = Servers;
    if (Servers.size() > kMaxCryptoServers)
        throw ERovuriroError(QStringLiteral("Число криптосерверов не может превышать %1").arg(kMaxCryptoServers),
                             RovuriroTooManyServers, QStringLiteral("TRovuriroCryptoProvider.CreateRemote"));
    // The pointers refer to the bytes owned by texts, so both vectors must live until
    // VCERT_InitializeEx returns. A server "srv1" is passed as "ncacn_ip_tcp:srv1".
    std::vector<QByteArray> texts;
    std::vector<const char*> pointers;
    for (const QString& server : Servers)
        texts.push_back(ansi(QStringLiteral("ncacn_ip_tcp:") + server));
    for (const QByteArray& text : texts)
        pointers.push_back(text.constData());
    TInitServerParams params{sizeof(TInitServerParams), AInitFlags, ARPCTimeout, quint32(pointers.size()),
                             pointers.data()};
    cp->CheckResult(cp->Api().VCERT_InitializeEx(VCERT_MODE_SERVER, &params, &cp->fContext),
                    QStringLiteral("VCERT_InitializeEx"));
    cp->fLocalMode = false;
    return cp;
}

std::unique_ptr<TRovuriroCryptoProvider> TRovuriroCryptoProvider::CreateRemote(TPkiType aPkiType,
                                                                               const QString& ServerList,
                                                                               quint32 AInitFlags, quint32 ARPCTimeout,
                                                                               const QString& libraryFile)
{
    // Empty parts are dropped, so "a,,b" gives two servers; spaces around a name are kept.
    return CreateRemote(aPkiType, ServerList.split(QLatin1Char(','), Qt::SkipEmptyParts), AInitFlags, ARPCTimeout,
                        libraryFile);
}

TRovuriroCryptoProvider::~TRovuriroCryptoProvider()
{
    try {
        Close();
    } catch (const std::exception&) {
        // A context that does not close is gone with the library all the same.
    }
}

void TRovuriroCryptoProvider::Close()
{
    // The certificates are let go while the context is still open, because a certificate destroyed
    // here frees its record through that context. A second call finds fContext null and returns
    // below.
    fSessionCertificate.reset();
    fSessionCertificates.reset();
    if (fContext == nullptr)
        return;
    std::lock_guard lock(ProviderLock());
    const quint32 code = fApi->VCERT_Uninitialize(fContext);
    // Cleared before the result is checked, so that after a failed close the destructor does not
    // try the same context again.
    fContext = nullptr;
    CheckResult(code, QStringLiteral("VCERT_Uninitialize"));
}

void TRovuriroCryptoProvider::InitializeLocal(const QString& PSEPath, const QString& LocalPath,
                                              const TTraceLineCallback& log, quint32 InitFlags, const QString& LdapPath)
{
    fInitFlags = InitFlags;
    // With bit 4 set in InitFlags the LdapPath argument is ignored and fLdapPath stays as it was.
    if ((InitFlags & 4) == 0)
        fLdapPath = LdapPath;
    const QString source = QStringLiteral("CryptoProvider.CreateLocal('") + fProfileName + QStringLiteral("')");
    if (PSEPath.isEmpty() || LocalPath.isEmpty())
        throw ERovuriroError(fApi->VCERT_GetErrorText(VCERT_E_EMPTY_PATH), VCERT_E_EMPTY_PATH, source);
    fPSEPath = PSEPath;
    fLocalPath = LocalPath;
    // Named locals, because params keeps only pointers into them and they must live until the
    // library returns.
    const QByteArray pse = ansi(PSEPath), local = ansi(LocalPath), ldap = ansi(fLdapPath);
    TInitLocalParams params{sizeof(TInitLocalParams), fInitFlags, pse.constData(), local.constData(), ldap.constData()};
    if (log) {
        log(QStringLiteral("\t\tParams.Size=%1").arg(params.size));
        log(QStringLiteral("\t\tParams.Flag=%1").arg(params.flags));
        log(QStringLiteral("\t\tParams.pse=%1").arg(PSEPath));
        log(QStringLiteral("\t\tParams.LocalStore=%1").arg(LocalPath));
        log(QStringLiteral("\t\tParams.Ldap=%1").arg(fLdapPath));
    }
    std::lock_guard lock(ProviderLock());
    const quint32 code = fApi->VCERT_InitializeEx(VCERT_MODE_LOCAL, &params, &fContext);
    if (log)
        log(QStringLiteral("\t\tVCERT_InitializeEx(CRYPT_LOCAL, Params, fContext): %1").arg(code));
    CheckResult(code, QStringLiteral("VCERT_InitializeEx"));
    fLocalMode = true;
}

void TRovuriroCryptoProvider::CheckResult(quint32 code, const QString& sourceName) const
{
    if (code == VCERT_OK) {
        NoteProviderResult(code, QString());
        return;
    }
    // The text is fetched once and serves both the note and the exception; a success is noted too,
    // with an empty text.
    const QString text = fApi->VCERT_GetErrorText(code);
    NoteProviderResult(code, text);
    throw ERovuriroError(text, code, sourceName);
}

const TCertId* TRovuriroCryptoProvider::SessionCertIdPtr(const QString& operation)
{
    // A local session passes null for the signer. A crypto-server session needs a certificate
    // chosen with SetSessionCertificate, even when SessionCertificates would find some. The
    // pointer refers into the chosen certificate and holds until the choice changes.
    if (fLocalMode)
        return nullptr;
    if (!fSessionCertificate)
        throw ERovuriroError(QStringLiteral("Не выбрана сессия криптосервера"), RovuriroNoSession, operation);
    return &fSessionCertificate->CertId();
}

TRovuriroCertificates& TRovuriroCryptoProvider::SessionCertificates()
{
    // Searched once and kept until Close. The result goes into a local list first, so a search
    // that raises leaves the member empty and the next call tries again.
    if (!fSessionCertificates) {
        std::unique_ptr<TCertificateDecoder> templ = CreateDecoder(fPkiType);
        std::unique_ptr<TRovuriroCertificates> list;
        // CheckAlgorithm must stay false: with true, FindCertificates asks SessionCertificate,
        // which without a chosen certificate comes back here and never ends. As RaiseNotFoundError
        // is true, a session without usable certificates of its own raises.
        FindCertificates(VCERT_FIND_OWN, nullptr, *templ, false, true, list);
        fSessionCertificates = std::move(list);
    }
    return *fSessionCertificates;
}

TRovuriroCertificate* TRovuriroCryptoProvider::SessionCertificate()
{
    if (fSessionCertificate)
        return fSessionCertificate.get();
    // The first own certificate stands in for a missing choice but is not stored as one, so
    // SessionCertIdPtr still refuses a crypto-server session.
    TRovuriroCertificates& own = SessionCertificates();
    return own.Count() > 0 ? own.CertAt(0) : nullptr;
}

void TRovuriroCryptoProvider::SetSessionCertificate(const TRovuriroCertificatePtr& certificate)
{
    // IndexOf compares addresses, so a crypto-server session accepts only an object taken from
    // SessionCertificates; the same certificate decoded anew is refused. Null clears the choice,
    // and a local session takes any certificate.
    if (!fLocalMode && certificate && SessionCertificates().IndexOf(certificate.get()) < 0)
        throw ERovuriroError(QStringLiteral("Указан неверный сертификат сессии криптосервера"), RovuriroWrongSessionCert,
                             QStringLiteral("TRovuriroCryptoProvider.SetSessionCertificate"));
    fSessionCertificate = certificate;
}

TCertId TRovuriroCryptoProvider::CertId()
{
    TRovuriroCertificate* cert = SessionCertificate();
    // The copied identifier still holds addresses inside the certificate, so it can be used only
    // while that certificate lives.
    return cert != nullptr ? cert->CertId() : TCertId{};
}

TRovuriroCertificate* TRovuriroCryptoProvider::FindSessionCertificateByAlias(const QString& AAlias)
{
    const QByteArray alias = ansi(AAlias);
    const TCertId id{CERTID_ALIAS, uintptr_t(alias.constData()), 0};
    std::unique_ptr<TCertificateDecoder> templ = CreateDecoder(fPkiType);
    std::unique_ptr<TRovuriroCertificates> found;
    FindCertificates(VCERT_FIND_OWN, &id, *templ, false, true, found);
    // An unknown alias has already raised in the search; null here means that the alias matches
    // more than one certificate.
    if (found->Count() != 1)
        return nullptr;
    // The certificate found goes with the local list at the end of this method. Its key identifier
    // therefore leads to the matching object in the session's own list, which outlives the call
    // and which SetSessionCertificate accepts.
    const QString keyId = found->CertAt(0)->KeyId();
    TRovuriroCertificates& own = SessionCertificates();
    for (int i = 0; i < own.Count(); ++i)
        if (own.CertAt(i)->KeyId().compare(keyId, Qt::CaseInsensitive) == 0)
            return own.CertAt(i);
    return nullptr;
}

int TRovuriroCryptoProvider::FindCertificates(quint32 flags, const TCertId* id, TCertificateDecoder& templ,
                                              bool CheckAlgorithm, bool RaiseNotFoundError,
                                              std::unique_ptr<TRovuriroCertificates>& list)
{
    // Narrows the search to the session certificate's algorithm. SessionCertificate may itself run
    // a search and raise, and the template changed here is the caller's.
    if (CheckAlgorithm) {
        TRovuriroCertificate* session = SessionCertificate();
        if (session != nullptr && session->Decoder().GetAlgorithm() != nullptr) {
            templ.SetAlgorithm(session->Decoder().GetAlgorithm());
            templ.SetFields(templ.GetFields() | VCERT_FIELD_ALGORITHM);
        }
    }
    // Bit 2 is taken out for crypto-server sessions and whenever ZpkiDetected is set: flags of 10
    // (2 and 8) then become 8.
    if (ZpkiDetected || !fLocalMode)
        flags &= ~quint32(2);
    const quint32 named = templ.GetFields();
    // One certificate is named by issuer together with serial number, by key identifier or by
    // hash; an issuer alone does not count. Such a search gets the extra flags and, below, also
    // delivers expired certificates.
    const bool namesOne = ((named & VCERT_FIELD_SERIAL) && (named & VCERT_FIELD_ISSUER)) ||
                          (named & VCERT_FIELD_KEYID) || (named & VCERT_FIELD_CERTHASH);
    if (namesOne)
        flags |= kFindNamesOne;

    const std::vector<char> params = fApi->Legacy() ? findRecord<TFindParamsLegacy>(flags, id, templ)
                                                     : findRecord<TFindParams>(flags, id, templ);
    TFindResult result{0, nullptr};
    const quint32 code = fApi->VCERT_FindCert(fContext, params.data(), &result);
    // With RaiseNotFoundError false the nothing-found codes pass, the loop below is skipped and 0
    // is answered, with an empty list when the caller gave none.
    if (code != VCERT_OK && (RaiseNotFoundError || !isNothingFound(code)))
        CheckResult(code, QStringLiteral("VCERT_FindCert"));

    // A list passed in is appended to and stays with the caller on failure; one made here is
    // dropped again.
    const bool created = !list;
    if (created)
        list = std::make_unique<TRovuriroCertificates>();
    int added = 0;
    const int stride = fApi->CertificateSize();
    char* records = static_cast<char*>(result.certs);
    quint32 i = 0;
    try {
        for (; code == VCERT_OK && records != nullptr && i < result.count; ++i) {
            void* record = records + size_t(i) * size_t(stride);
            // The first word of a record is its field mask. A record without the encoded
            // certificate never becomes an object, so it is freed by hand.
            if ((static_cast<const quint32*>(record)[0] & VCERT_FIELD_CERTENCODED) == 0) {
                fApi->VCERT_FreeCert(fContext, record);
                continue;
            }
            TRovuriroCertificatePtr cert = TRovuriroCertificate::CreateFromRecord(this, record);
            // The certificate owns the record's contents by now, so an expired one that is not
            // added frees them when cert goes out of scope.
            if (namesOne || !cert->IsExpired()) {
                list->Add(cert);
                ++added;
            }
        }
    } catch (...) {
        // The loop stopped at a record that CreateFromRecord refused, so freeing starts with that
        // one; earlier records belong to their certificates. With 5 records and a refusal at index
        // 2, records 2, 3 and 4 are freed.
        for (; i < result.count; ++i)
            fApi->VCERT_FreeCert(fContext, records + size_t(i) * size_t(stride));
        fApi->VCERT_FreeMem(fContext, result.certs);
        if (created)
            list.reset();
        throw;
    }
    // Only the array goes back here; the texts its records refer to belong to the certificates
    // made from them.
    if (result.certs != nullptr)
        fApi->VCERT_FreeMem(fContext, result.certs);
    // This also covers records that were delivered but all skipped as expired or lacking the
    // encoded certificate; the caller sees the same error as for an empty search.
    if (added == 0 && RaiseNotFoundError) {
        if (created)
            list.reset();
        CheckResult(VCERT_E_CERT_NOT_FOUND, QStringLiteral("VCERT_FindCert"));
    }
    return added;
}

int TRovuriroCryptoProvider::FindAllCertificates(std::unique_ptr<TRovuriroCertificates>& Certificates,
                                                 const QList<TCertField>& fields, const QStringList& values,
                                                 bool FindRemote, bool UISelect, bool RaiseNotFoundError,
                                                 bool CheckAlgorithm)
{
    quint32 flags = 2;
    if (FindRemote)
        flags |= VCERT_FIND_REMOTE | VCERT_FIND_LDAP;
    if (UISelect)
        flags |= 8;
    const TCertId sessionId = fSessionCertificate ? fSessionCertificate->CertId() : TCertId{};
    std::unique_ptr<TCertificateDecoder> templ = CreateDecoder(fPkiType);
    // The template is given pointers into these byte arrays, so they are kept here until the
    // search returns.
    std::vector<QByteArray> texts;
    texts.reserve(size_t(fields.size()));
    TExtKeyUsage extKeyUsage{nullptr};
    quint32 mask = 0;
    // Fields and values are paired by position, and the surplus of the longer list is ignored.
    for (int i = 0; i < fields.size() && i < values.size(); ++i) {
        texts.push_back(ansi(values[i]));
        const char* text = texts.back().constData();
        switch (fields[i]) {
        case FIELD_SERIAL: templ->SetSerialNumber(text); break;
        case FIELD_ISSUER: templ->SetIssuer(text); break;
        case FIELD_SUBJECT: templ->SetSubject(text); break;
        case FIELD_ISSUERUID: templ->SetIssuerUID(text); break;
        case FIELD_SUBJECTUID: templ->SetSubjectUID(text); break;
        case FIELD_KEYID: templ->SetKeyId(text); break;
        case FIELD_EXTKEYUSAGE:
            extKeyUsage.oid = text;
            templ->SetExtKeyUsageNum(1);
            templ->SetExtKeyUsage(&extKeyUsage);
            break;
        case FIELD_ALGORITHM:
            // The continue also skips the mask line after the switch, so an empty algorithm puts
            // no condition on the search, whereas an empty value of another handled field still
            // sets its bit.
            if (values[i].isEmpty())
                continue;
            templ->SetAlgorithm(text);
            break;
        default:
            continue;
        }
        mask |= FieldBit(fields[i]);
    }
    templ->SetFields(mask);
    // With CheckAlgorithm true, the session certificate's algorithm, if it has one, replaces an
    // algorithm given in fields.
    return FindCertificates(flags, fSessionCertificate ? &sessionId : nullptr, *templ, CheckAlgorithm,
                            RaiseNotFoundError, Certificates);
}

void TRovuriroCryptoProvider::SignFile(bool Pkcs7Format, const QString& DataFileName, const QString& SignedFileName,
                                       bool DetachedSign, const QString& AddSignToFile, bool AddSessionCertificate,
                                       bool StreamSigning)
{
    quint32 flags = 0;
    if (Pkcs7Format)
        flags |= VCERT_SIGN_PKCS7;
    if (DetachedSign)
        flags |= VCERT_SIGN_DETACHED;
    if (AddSessionCertificate)
        flags |= VCERT_SIGN_ADD_CERT;
    // Made first, so that a crypto-server session without a chosen certificate is refused before a
    // file is read. Its signer is used again below, once the flags are settled.
    const TSignParams params0{flags, SessionCertIdPtr(QStringLiteral("TRovuriroCryptoProvider.SignFile"))};
    const QByteArray data = ansi(DataFileName), out = ansi(SignedFileName);
    QByteArray addTo = ansi(AddSignToFile);
    // When the signature is added to the data file itself, the format follows the file's first
    // signature and not Pkcs7Format: the PKCS#7 flag is set or cleared to match it.
    if (!AddSignToFile.isEmpty() && AddSignToFile == DataFileName) {
        TSignedInfoResult info{0, 0, nullptr};
        const quint32 code = fApi->VCERT_SignedInfoFile(fContext, data.constData(), &info);
        if (code == VCERT_OK && info.count > 0 && info.items != nullptr) {
            const bool pkcs7 = info.items[0].kind != nullptr && *info.items[0].kind == VCERT_SIGNATURE_PKCS7;
            flags = pkcs7 ? (flags | VCERT_SIGN_PKCS7) : (flags & ~quint32(VCERT_SIGN_PKCS7));
            fApi->VCERT_FreeSignedInfoResult(fContext, &info);
        } else {
            if (code == VCERT_OK)
                fApi->VCERT_FreeSignedInfoResult(fContext, &info);
            // No signature to add to was found, so addToArg becomes null; a failure of
            // VCERT_SignedInfoFile is not raised.
            addTo.clear();
        }
    }
    const TSignParams params{flags, params0.signer};
    const char* addToArg = addTo.isEmpty() ? nullptr : addTo.constData();
    const quint32 code = StreamSigning
                             ? fApi->VCERT_StrSignFile(fContext, &params, data.constData(), addToArg, out.constData())
                             : fApi->VCERT_SignFile(fContext, &params, data.constData(), addToArg, out.constData());
    CheckResult(code, QStringLiteral("VCERT_SignFile"));
}

std::vector<char> TRovuriroCryptoProvider::PrepareEncrypt(const TRovuriroCertificates* Receivers) const
{
    const QString source = QStringLiteral("TRovuriroCryptoProvider.PrepareEncrypt");
    if (Receivers == nullptr || Receivers->Count() == 0)
        throw ERovuriroError(QStringLiteral("Не заданы получатели зашифрованных данных"), RovuriroNoRecipients, source);
    // The library takes the recipients as one contiguous array with its own record size as the
    // step. A certificate whose record has another size does not fit that array and is refused, as
    // is a null entry.
    const int stride = fApi->CertificateSize();
    std::vector<char> records(size_t(Receivers->Count()) * size_t(stride), 0);
    for (int i = 0; i < Receivers->Count(); ++i) {
        const TRovuriroCertificate* cert = Receivers->CertAt(i);
        if (cert == nullptr || cert->Decoder().GetRecordSize() != stride)
            throw ERovuriroError(QStringLiteral("Не задан получатель зашифрованных данных"), RovuriroNoRecipients, source);
        WriteTo(cert->Decoder(), records.data() + size_t(i) * size_t(stride));
    }
    return records;
}

void TRovuriroCryptoProvider::EncryptFile(bool Pkcs7Format, const QString& SourceFileName,
                                          const QString& EncryptedFileName, const TRovuriroCertificates* Receivers,
                                          bool StreamEncryption)
{
    // Called before Receivers is used below, because it raises on a null or empty list.
    const std::vector<char> recipients = PrepareEncrypt(Receivers);
    const TEncryptParams params{Pkcs7Format ? 1u : 0u,
                                SessionCertIdPtr(QStringLiteral("TRovuriroCryptoProvider.EncryptFile")),
                                quint32(Receivers->Count()), recipients.data()};
    const QByteArray in = ansi(SourceFileName), out = ansi(EncryptedFileName);
    const quint32 code = StreamEncryption ? fApi->VCERT_StrEncryptFile(fContext, &params, in.constData(), out.constData())
                                          : fApi->VCERT_EncryptFile(fContext, &params, in.constData(), out.constData());
    CheckResult(code, QStringLiteral("VCERT_EncryptFile"));
}

void TRovuriroCryptoProvider::DecryptFile(const QString& EncryptedFileName, const QString& DecryptedFileName,
                                          TRovuriroCertificatePtr* SenderCertificate)
{
    const TDecryptParams params{1, SessionCertIdPtr(QStringLiteral("TRovuriroCryptoProvider.DecryptFile")),
                                VCERT_FIELDS_ALL};
    // Zeroed so that a field mask of 0 after the call means no sender certificate was delivered.
    std::vector<char> sender(size_t(fApi->CertificateSize()), 0);
    const QByteArray in = ansi(EncryptedFileName), out = ansi(DecryptedFileName);
    CheckResult(fApi->VCERT_DecryptFile(fContext, &params, in.constData(), out.constData(), sender.data()),
                QStringLiteral("VCERT_DecryptFile"));
    if (SenderCertificate != nullptr)
        SenderCertificate->reset();
    if (reinterpret_cast<const quint32*>(sender.data())[0] == 0)
        return;
    if (SenderCertificate == nullptr) {
        // The buffer is local, but its contents come from the library; with no certificate to take
        // them over they are given back here.
        fApi->VCERT_FreeDecryptResult(fContext, sender.data());
        return;
    }
    try {
        *SenderCertificate = TRovuriroCertificate::CreateFromRecord(this, sender.data());
    } catch (...) {
        fApi->VCERT_FreeDecryptResult(fContext, sender.data());
        throw;
    }
}

std::unique_ptr<TRovuriroSignatures> TRovuriroCryptoProvider::SignaturesFromResult(TVerifyResult& result)
{
    auto signatures = std::make_unique<TRovuriroSignatures>();
    // The first certificate that cannot be made is remembered and not raised at once, so the loop
    // still frees the records of the remaining items and the array; the error is rethrown only
    // after that.
    std::exception_ptr failure;
    for (quint32 i = 0; result.items != nullptr && i < result.count; ++i) {
        TVerifyItem& item = result.items[i];
        TRovuriroCertificatePtr cert;
        if (item.cert != nullptr) {
            try {
                cert = TRovuriroCertificate::CreateFromRecord(this, item.cert);
            } catch (...) {
                fApi->VCERT_FreeCert(fContext, item.cert);
                if (!failure)
                    failure = std::current_exception();
            }
            // The record's block goes back in both cases, since a certificate made above works
            // from its decoder's record and not from this one.
            fApi->VCERT_FreeMem(fContext, item.cert);
        }
        // An item without a certificate still gives a signature, with a null certificate, so no
        // status from the library is lost.
        signatures->Add(std::make_unique<TRovuriroSignature>(this, cert, item.status, ProviderTimeToLocal(item.signTime)));
    }
    if (result.items != nullptr)
        fApi->VCERT_FreeMem(fContext, result.items);
    result = TVerifyResult{0, nullptr};
    if (failure)
        std::rethrow_exception(failure);
    return signatures;
}

bool TRovuriroCryptoProvider::VerifyFile(std::unique_ptr<TRovuriroSignatures>& Signatures,
                                         const QString& SignedFileName, const QString& UnsignedFileName,
                                         bool DeleteSignature)
{
    TVerifyParams params{};
    params.flags = VCERT_VERIFY_PKCS7 | 0x8 | 0x800;
    params.version = 1;
    params.mask = VCERT_FIELDS_ALL;
    // UnsignedFileName has two roles: with DeleteSignature it is the output file that receives the
    // data without its signature, otherwise it is the data a detached signature belongs to. When
    // it is empty, DeleteSignature has no effect.
    const bool withUnsigned = !UnsignedFileName.isEmpty();
    if (withUnsigned)
        params.flags |= DeleteSignature ? VCERT_VERIFY_REMOVE_SIGN : VCERT_VERIFY_DETACHED;
    if (withUnsigned && DeleteSignature)
        params.removeSignature = -1;
    const QByteArray signedFile = ansi(SignedFileName), unsignedFile = ansi(UnsignedFileName);
    const char* dataArg = withUnsigned && !DeleteSignature ? unsignedFile.constData() : nullptr;
    const char* outArg = withUnsigned && DeleteSignature ? unsignedFile.constData() : nullptr;
    TVerifyResult result{0, nullptr};
    const quint32 code = fApi->VCERT_VerifyFile(fContext, &params, dataArg, signedFile.constData(), outArg, &result);
    // Invalid or absent signatures are not raised: the list is still delivered, with a status for
    // each signature, and the answer is false. An exception means that the check itself could not
    // be done.
    if (!isAcceptedCheck(code))
        CheckResult(code, QStringLiteral("VCERT_VerifyFile"));
    Signatures = SignaturesFromResult(result);
    return code == VCERT_OK;
}

bool TRovuriroCryptoProvider::VerifyMem(std::unique_ptr<TRovuriroSignatures>& Signatures, const TMemBlk& SignedMem,
                                        TMemBlk* UnsignedMem, bool DeleteSignature)
{
    const bool withUnsigned = UnsignedMem != nullptr;
    // The unsigned block is an output only when the signature is removed into it;
    // as the data of a detached signature it may well be smaller than the signature.
    if (withUnsigned && DeleteSignature && UnsignedMem->data != nullptr && UnsignedMem->size < SignedMem.size)
        throw ERovuriroError(QStringLiteral("Выходной блок памяти должен быть либо равен nil, либо указывать на выделенную "
                                            "программой область памяти размером больше входного блока"),
                             RovuriroOutputTooSmall, QStringLiteral("TRovuriroCryptoProvider.VerifyMem"));
    TVerifyParams params{};
    params.flags = 0x8 | 0x800;
    params.version = 1;
    params.mask = VCERT_FIELDS_ALL;
    if (withUnsigned)
        params.flags |= DeleteSignature ? VCERT_VERIFY_REMOVE_SIGN : VCERT_VERIFY_DETACHED;
    bool allocatedHere = false;
    if (withUnsigned && DeleteSignature) {
        params.removeSignature = -1;
        // A null data pointer asks for a block from the library, as large as the signed input.
        // After success it is the caller's, who gives it back with FreeMemBlk.
        if (UnsignedMem->data == nullptr) {
            UnsignedMem->size = SignedMem.size;
            UnsignedMem->data = static_cast<uint8_t*>(fApi->VCERT_AllocMem(fContext, SignedMem.size));
            allocatedHere = true;
        }
    }
    TVerifyResult result{0, nullptr};
    const quint32 code =
        fApi->VCERT_VerifyMem(fContext, &params, withUnsigned && !DeleteSignature ? UnsignedMem : nullptr, &SignedMem,
                              withUnsigned && DeleteSignature ? UnsignedMem : nullptr, &result);
    if (!isAcceptedCheck(code)) {
        // CheckResult is about to raise, so a block allocated here is returned first and the
        // caller's struct emptied; a block the caller brought is left alone.
        if (allocatedHere) {
            fApi->VCERT_FreeMem(fContext, UnsignedMem->data);
            *UnsignedMem = TMemBlk{0, nullptr};
        }
        CheckResult(code, QStringLiteral("VCERT_VerifyMem"));
    }
    Signatures = SignaturesFromResult(result);
    return code == VCERT_OK;
}

void TRovuriroCryptoProvider::HashFile(const QString& FileName, TMemBlk& Hash)
{
    const QByteArray file = ansi(FileName);
    CheckResult(fApi->VCERT_HashFile(fContext, file.constData(), &Hash), QStringLiteral("VCERT_HashFile"));
}

void TRovuriroCryptoProvider::HashMem(const TMemBlk& InData, TMemBlk& Hash)
{
    CheckResult(fApi->VCERT_HashMem(fContext, &InData, &Hash), QStringLiteral("VCERT_HashMem"));
}

// Takes only memory from this session's library, such as the block VerifyMem allocates. Emptying
// Mem makes a second call do nothing.
void TRovuriroCryptoProvider::FreeMemBlk(TMemBlk& Mem)
{
    if (Mem.data != nullptr)
        fApi->VCERT_FreeMem(fContext, Mem.data);
    Mem = TMemBlk{0, nullptr};
}

void TRovuriroCryptoProvider::AddCertificate(const TMemBlk& CertData)
{
    // As with signing, a crypto-server session must have a chosen certificate, or this raises
    // before the library is called.
    const TAddParams params{0, SessionCertIdPtr(QStringLiteral("TRovuriroCryptoProvider.AddCertificate"))};
    CheckResult(fApi->VCERT_AddCertificate(fContext, &params, &CertData), QStringLiteral("VCERT_AddCertificate"));
}
