// The crypto wrapper: recipients' certificates, encryption, decryption and hashing.
#include "crypto/VcertWrapper.h"

#include "core/text/CodePages.h"
#include "crypto/VcertFiles.h"
#include "crypto/VcertTrace.h"

#include <QRegularExpression>

namespace {

// The text of a list as one line each, every line ended by CR LF.
QString LinesText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace

// Adds the certificate to result only if both of its periods cover the present moment. The
// exception for missing dates passes through to the caller.
bool TVcertWrapper::AcceptValidCert(const TRovuriroCertificatePtr& cert, TRovuriroCertificates& result)
{
    if (!CertAndPrivateKeyNotExpired(cert.get()))
        return false;
    result.Add(cert);
    return true;
}

// Moves the usable certificates of one search into result and deletes the others from found.
// lineFound is only ever set to true here, so a caller can run several searches for one line and
// let their outcomes add up.
void TVcertWrapper::TakeValidCerts(TRovuriroCertificates& found, TRovuriroCertificates& result, int session,
                                   TSessionMarks& marks, bool& lineFound)
{
    // A session may have no certificate of its own; the algorithm to compare with is then an empty
    // string.
    TRovuriroCertificate* own = FApi->GetCP(session)->SessionCertificate();
    const QString algorithm = own != nullptr ? own->Algorithm() : QString();
    // Runs from the end because Delete(i) shifts the entries after i. With three entries, deleting
    // number 1 leaves number 0 in place for the next step. As a result, accepted certificates are
    // added in reverse order.
    for (int i = found.Count() - 1; i >= 0; --i) {
        const TRovuriroCertificatePtr cert = found.SharedAt(i);
        if (!AcceptValidCert(cert, result)) {
            found.Delete(i);
            continue;
        }
        lineFound = true;
        // One accepted certificate with the session's own algorithm is enough to mark the session,
        // and the mark stays for the remaining lines. ContainerEncryptFile later uses the marks to
        // decide which sessions' statuses matter.
        if (!marks[size_t(session)] && cert->Algorithm().compare(algorithm, Qt::CaseInsensitive) == 0)
            marks[size_t(session)] = true;
    }
}

// Takes one subject per line and collects the certificates for all of them. Each line is looked up
// in the cache if that is enabled, then through the provider. Lines that yield nothing go to
// FNotFoundedEncryptCerts, which is emptied at the start together with the marks.
std::unique_ptr<TRovuriroCertificates> TVcertWrapper::FindAbonentCerts(const QString& Abonents, TSessionMarks& marks)
{
    marks.fill(false);
    VcertTrace(VcertTraceLevel, QStringLiteral("FindAbonentCerts: UseCachedCerts = %d"), {int(FUseCachedCerts)});
    FNotFoundedEncryptCerts.clear();
    auto result = std::make_unique<TRovuriroCertificates>();
    const QList<TCertField> subject{FIELD_SUBJECT};
    // CR LF comes first in the pattern so that it counts as one break: "A\r\nB" gives two lines,
    // with no empty one between them.
    for (const QString& line : Abonents.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        const QString trimmed = line.trimmed();
        bool found = false;
        if (FUseCachedCerts) {
            if (TRovuriroCertificates* cached = FCertCache->GetCertificates(trimmed)) {
                for (int i = 0; i < cached->Count(); ++i)
                    result->Add(cached->SharedAt(i));
                // A cache hit settles the line, and the provider is not searched for it.
                found = true;
            } else {
                VcertTrace(VcertTraceLevel, QStringLiteral("FindAbonentCerts: UseCachedCerts = True, Abonent = ") + line +
                                                QStringLiteral(" NOT found in cache"));
            }
        }
        // Blank lines, such as the one after a final line break, are neither searched for nor
        // reported as not found.
        if (trimmed.isEmpty())
            continue;
        if (!found) {
            TRovuriroCryptoProvider& cp = DefaultProvider(QStringLiteral("FindAbonentCerts"));
            if (cp.CryptoServerMode()) {
                std::unique_ptr<TRovuriroCertificates> certs;
                const int count = cp.FindAllCertificates(certs, subject, {line}, true, false, false, false);
                VcertTrace(VcertTraceLevel, QStringLiteral("VCERT_FindCert done: %s (%d)"), {line, count});
                // In server mode there is one search through the default provider, so its index
                // has to be looked up to mark the right session.
                TakeValidCerts(*certs, *result, FApi->IndexOf(&cp), marks, found);
            } else {
                // Every local session is searched even after a hit, because each may hold
                // certificates of its own and needs its own mark.
                for (int session = 0; session < ContextCount(); ++session) {
                    TRovuriroCryptoProvider& local = *FApi->GetCP(session);
                    std::unique_ptr<TRovuriroCertificates> certs;
                    local.FindAllCertificates(certs, subject, {line}, false, false, false, false);
                    TakeValidCerts(*certs, *result, session, marks, found);
                    // The second search runs only while the line has no usable certificate from
                    // any session so far. A hit in session 0 therefore suppresses it for session
                    // 1, though the local search of session 1 still takes place.
                    if (FUseLdapDicts && !found) {
                        std::unique_ptr<TRovuriroCertificates> remote;
                        local.FindAllCertificates(remote, subject, {line}, true, false, false, false);
                        TakeValidCerts(*remote, *result, session, marks, found);
                    }
                }
            }
        }
        // This also covers a line whose certificates were found but all rejected by the period
        // check, since found stays false for them.
        if (!found)
            FNotFoundedEncryptCerts << line;
    }
    VcertTrace(VcertTraceLevel, QStringLiteral("FindAbonentCerts: UseCachedCerts = %d, done. Found %d certificates"),
               {int(FUseCachedCerts), result->Count()});
    return result;
}

void TVcertWrapper::ContainerEncryptFile(const QString& Abonents, const QString& FileName,
                                         const QString& EncryptedFileName, bool UseLdapDicts,
                                         bool MandatoryAllAbonents, bool StreamEncyption)
{
    Q_UNUSED(UseLdapDicts);
    VcertTrace(VcertTraceLevel, QStringLiteral("ContainerEncryptFile: начало"));
    const QString output = EncryptedFileName.isEmpty() ? ChangeFileExt(FileName, QStringLiteral(".CRY")) : EncryptedFileName;
    FNotFoundedEncryptCerts.clear();
    TSessionMarks marks{};
    const std::unique_ptr<TRovuriroCertificates> certs = FindAbonentCerts(Abonents, marks);
    VcertTrace(VcertTraceLevel, QStringLiteral("ContainerEncryptFile: FindAbonentCerts done"));
    if (certs->Count() == 0) {
        const QString subjects = LinesText(FNotFoundedEncryptCerts);
        QString message =
            QStringLiteral("Сертификаты всех пользователей Участника-получателя закончили действие, либо находятся в СОС.");
        if (!FNotFoundedEncryptCerts.isEmpty())
            message = message + QStringLiteral("\r\n") + QStringLiteral("Следующие сертификаты не найдены в справочнике:") +
                      QStringLiteral("\r\n") + subjects;
        // Thrown before any encryption starts. The missing subjects travel both inside the message
        // and as a separate argument, so a handler need not parse the text.
        throw ENoValidCertError(message, 1, subjects);
    }
    TRovuriroCryptoProvider& cp = DefaultProvider(QStringLiteral("ContainerEncryptFile"));
    // Only the legacy branch replaces this 1. On the other branch it stays, so the status check
    // below then depends on MandatoryAllAbonents alone.
    quint32 result = 1;
    if (cp.PkiType() == pkiLegacy)
        result = FApi->EncryptFile(true, FileName, output, certs.get());
    else
        cp.EncryptFile(true, FileName, output, certs.get(), StreamEncyption);
    // Codes from 1 to 4 do not raise an error by themselves. A legacy result of 3 without
    // MandatoryAllAbonents ends the method normally, while 5 goes to CheckVCert.
    if (result > 4)
        CheckVCert(result);
    // Sessions without a mark are skipped: no accepted certificate matched their algorithm, so
    // their status does not count against the operation.
    if (result == 0 || MandatoryAllAbonents)
        for (int session = 0; session < ContextCount(); ++session)
            if (marks[size_t(session)] && FApi->ContextStatus(session) != 0)
                CheckVCert(FApi->ContextStatus(session));
}

void TVcertWrapper::InternalContainerDecryptFile(const QString& InfileName, const QString& OutFileName)
{
    VcertTrace(VcertTraceLevel, QStringLiteral("Перед VCERT_ContainerDecryptFile"));
    TRovuriroCryptoProvider& cp = DefaultProvider(QStringLiteral("ContainerDecryptFile"));
    if (cp.PkiType() != pkiLegacy)
        cp.DecryptFile(InfileName, OutFileName);
    else
        FApi->DecryptFile(InfileName, OutFileName);
    // Recorded after the decryption call, so if that throws, both fields keep the names from the
    // previous file.
    FLastDecryptedFile = InfileName;
    FLastDecryptedTmpFile = OutFileName;
}

void TVcertWrapper::ContainerDecryptFile(const QString& InfileName, const QString& OutFileName)
{
    VcertTrace(VcertTraceLevel, QStringLiteral("Перед InternalContainerDecryptFile(InFileName, OutFileName, nil)"));
    InternalContainerDecryptFile(InfileName, OutFileName);
    VcertTrace(VcertTraceLevel, QStringLiteral("После InternalContainerDecryptFile(InFileName, OutFileName, nil)"));
}

// The variant that returns a code: 0 for success, or the code carried by an ERovuriroError.
// Exceptions of other types still reach the caller.
quint32 TVcertWrapper::DecryptFile(const QString& InfileName, const QString& OutFileName)
{
    try {
        ContainerDecryptFile(InfileName, OutFileName);
    } catch (const ERovuriroError& e) {
        return e.ErrorCode();
    }
    return 0;
}

QByteArray TVcertWrapper::GetFileHash(const QString& FileName)
{
    TRovuriroCryptoProvider& cp = DefaultProvider(QStringLiteral("GetFileHash"));
    TMemBlk hash{0, nullptr};
    cp.HashFile(FileName, hash);
    // This constructor makes a deep copy, which has to happen before FreeMemBlk releases the
    // provider's memory.
    const QByteArray copy(reinterpret_cast<const char*>(hash.data), qsizetype(hash.size));
    cp.FreeMemBlk(hash);
    return copy;
}

QByteArray TVcertWrapper::GetMemHash(const QByteArray& MemIn)
{
    TRovuriroCryptoProvider& cp = DefaultProvider(QStringLiteral("GetMemHashStream"));
    // The block needs a writable pointer. Calling data() on this copy detaches it, so the caller's
    // array is not exposed through that pointer.
    QByteArray bytes = MemIn;
    const TMemBlk data{quint32(bytes.size()), reinterpret_cast<uint8_t*>(bytes.data())};
    TMemBlk hash{0, nullptr};
    cp.HashMem(data, hash);
    const QByteArray copy(reinterpret_cast<const char*>(hash.data), qsizetype(hash.size));
    cp.FreeMemBlk(hash);
    return copy;
}

// Hashes the text in its ANSI form, not its UTF-16 form, so the result depends on the code page
// conversion. The buffer is created if absent and opened if closed.
void TVcertWrapper::GetMemHashStream(const QString& MemIn, std::unique_ptr<QBuffer>& AStream)
{
    const QByteArray copy = GetMemHash(UnicodeToAnsi(MemIn));
    if (!AStream)
        AStream = std::make_unique<QBuffer>();
    if (!AStream->isOpen())
        AStream->open(QIODevice::ReadWrite);
    AStream->write(copy);
    // Rewinds the buffer so that the caller can read from the start at once.
    AStream->seek(0);
}
