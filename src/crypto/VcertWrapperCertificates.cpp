// The crypto wrapper: certificate lists, certificates and revocation lists, the
// provider's programs and version.
#include "crypto/VcertWrapper.h"

#include "core/Clock.h"
#include "core/settings/Registry.h"
#include "core/text/CodePages.h"
#include "crypto/LdapClient.h"
#include "crypto/VcertTrace.h"
#include "crypto/ports/CryptoWindows.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstring>

namespace {

const QString kMcsKey = QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\mcs.exe");

// Throws EVCertError naming the file when it cannot be opened, so callers don't have to test the
// result. An empty file gives an empty array.
QByteArray ReadWholeFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EVCertError(QStringLiteral("Не удалось прочитать файл «%1»").arg(fileName));
    return file.readAll();
}

// The block borrows the array's memory and copies nothing. The array must outlive the block and
// must not be resized while the block is in use, which is why callers keep it in a local variable.
TMemBlk BlockOf_VcertWrapperCertificates(QByteArray& bytes) { return TMemBlk{quint32(bytes.size()), reinterpret_cast<uint8_t*>(bytes.data())}; }

} // namespace

void TVcertWrapper::GetAllCertList(std::unique_ptr<TRovuriroCertificates>& Certificates)
{
    // The two empty lists pass no field conditions, unlike FindAbonentCerts, which passes the
    // subject field and a value to match.
    DefaultProvider(QStringLiteral("GetAllCertList")).FindAllCertificates(Certificates, {}, {}, false, false, false, false);
}

// An empty ALdapPath falls back to LDAPPath(). The certificates go into the caller's list when
// there is one, otherwise into a new list handed back through ACertificates.
void TVcertWrapper::GetAllRemoteCertList(std::unique_ptr<TRovuriroCertificates>& ACertificates, const QString& ALdapPath)
{
    LoadLDAPDLL();
    VcertTrace(VcertTraceLevel, QStringLiteral("LoadLDAPDLL: dll loaded"));
    const QString path = ALdapPath.isEmpty() ? LDAPPath() : ALdapPath;
    VcertTrace(VcertTraceLevel, QStringLiteral("ConnectToLdap(%s, %s, %s)"), {path, QString(), QString()});
    // Remembers who made the list: after a failure only a list created here is dropped, while one
    // passed in stays with the caller.
    const bool created = !ACertificates;
    LDAP* ld = nullptr;
    // Captures ld by reference, so it sees the handle assigned later in the try block. Both the
    // failure path and the normal path end the session through it.
    auto disconnect = [&] {
        DisconnectLdap(ld);
        VcertTrace(VcertTraceLevel, QStringLiteral("LDAP: Disconnect"));
    };
    try {
        QString host, base;
        ld = ConnectToLdap(path, host, base);
        VcertTrace(VcertTraceLevel, QStringLiteral("ConnectToLdap: Ldap connected"));
        if (created)
            ACertificates = std::make_unique<TRovuriroCertificates>();
        // Must follow ConnectToLdap, which fills in base. The callback turns each raw block into a
        // certificate object bound to the default provider.
        ReadLdapCertificates(ld, base,
                             [this](const TMemBlk& bytes) {
                                 return TRovuriroCertificate::Create(&DefaultProvider(QStringLiteral("GetAllRemoteCertList")),
                                                                     bytes);
                             },
                             *ACertificates);
    } catch (...) {
        disconnect();
        if (created)
            ACertificates.reset();
        throw;
    }
    disconnect();
}

void TVcertWrapper::AddCertificate(const TMemBlk& Certificate)
{
    DefaultProvider(QStringLiteral("AddCertificate")).AddCertificate(Certificate);
}

void TVcertWrapper::AddCertificate(const QString& CertificateFileName)
{
    QByteArray bytes = ReadWholeFile(CertificateFileName);
    AddCertificate(BlockOf_VcertWrapperCertificates(bytes));
}

void TVcertWrapper::AddCRL(const TMemBlk& CRL)
{
    TRovuriroCryptoProvider& cp = DefaultProvider(QStringLiteral("AddCRL"));
    // The id needs a name of its own because params keeps a pointer to it, and that pointer must
    // stay valid until VCERT_AddCRL returns.
    const TCertId id = cp.CertId();
    const TAddParams params{0, &id};
    CheckVCert(cp.Api().VCERT_AddCRL(cp.Context(), &params, &CRL));
}

void TVcertWrapper::AddCRL(const QString& CRLFileName)
{
    QByteArray bytes = ReadWholeFile(CRLFileName);
    AddCRL(BlockOf_VcertWrapperCertificates(bytes));
}

// A provider failure is not thrown here: it comes back as false with the reason in ErrorMsg, and
// is also passed to NoteProviderResult. On success ErrorMsg is empty.
bool TVcertWrapper::UpdateCrl(bool StopOnErrors, QString& ErrorMsg)
{
    ErrorMsg.clear();
    TRovuriroCryptoProvider& cp = DefaultProvider(QStringLiteral("UpdateCrl"));
    quint32 code = VCERT_OK;
    if (StopOnErrors) {
        QByteArray buffer(65536, '\0');
        TMemBlk block{quint32(buffer.size()), reinterpret_cast<uint8_t*>(buffer.data())};
        code = cp.Api().VCERT_Ctrl(cp.Context(), VCERT_CTRL_UPDATE_CRLS, &block);
        if (code != VCERT_OK) {
            // The text ends at the first zero byte or at the smaller of block.size and the
            // buffer's own size. With block.size 200 and a zero at offset 40, 40 bytes are
            // converted. A length of 0 means the call left no text, so the text for the code is
            // used instead.
            const qsizetype length = qsizetype(::strnlen(buffer.constData(), qMin<size_t>(block.size, size_t(buffer.size()))));
            ErrorMsg = length > 0 ? AnsiToUnicode(buffer.left(length)) : cp.Api().VCERT_GetErrorText(code);
        }
    } else {
        code = cp.Api().VCERT_UpdateCRLs(cp.Context());
        if (code != VCERT_OK)
            ErrorMsg = cp.Api().VCERT_GetErrorText(code);
    }
    NoteProviderResult(code, ErrorMsg);
    return code == VCERT_OK;
}

// Checks the certificate's period and the private key's period together. A certificate that lacks
// one of the four dates raises an exception instead of returning false, so callers that loop over
// certificates can be interrupted by it.
bool TVcertWrapper::CertAndPrivateKeyNotExpired(const TRovuriroCertificate* Cert) const
{
    const quint32 periods = FieldBit(FIELD_NOTBEFORE) | FieldBit(FIELD_NOTAFTER) | FieldBit(FIELD_NOTBEFOREPRIVATE) |
                            FieldBit(FIELD_NOTAFTERPRIVATE);
    // All four bits have to be present. If only FIELD_NOTAFTERPRIVATE is missing, the masked value
    // differs from periods and the exception follows.
    if ((Cert->Fields() & periods) != periods)
        throw EVCertError(QStringLiteral("Для сертификата %1\rне заполнены поля \"Действителен с\", \"Действителен по\", "
                                         "\r\"Срок действия секретного ключа\"Невозможно определить действительность "
                                         "сертификата")
                              .arg(Cert->Subject()));
    // The time is read once so that all four comparisons use the same moment. Both ends of each
    // period count as valid.
    const QDateTime now = Clock::now();
    return Cert->NotBefore() <= now && now <= Cert->NotAfter() && Cert->NotBeforePrivate() <= now &&
           now <= Cert->NotAfterPrivate();
}

bool TVcertWrapper::IntendedForEncipherment(const TRovuriroCertificate* Cert) const
{
    Q_UNUSED(Cert);
    return true;
}

bool TVcertWrapper::MCSFound()
{
    // The program's own certificate list window is the directory where it is built in.
    FMCSPath.clear();
    // Returning with FMCSPath still empty is the signal FireMCS uses to open the built-in window.
    if (CryptoWindows().HasCertificateDirectory())
        return true;
    TRegistry reg(TRootKey::HKEY_LOCAL_MACHINE);
    try {
        if (!reg.OpenKeyReadOnly(kMcsKey))
            return false;
        FMCSPath = reg.ReadString(QString());
    } catch (const std::exception&) {
        // A registry error counts as "not found" and does not reach the caller.
        return false;
    }
    return !FMCSPath.isEmpty() && QFileInfo::exists(FMCSPath);
}

// Relies on the FMCSPath left by MCSFound, so call that first and go on only if it returned true.
void TVcertWrapper::FireMCS()
{
    if (FMCSPath.isEmpty())
        CryptoWindows().ShowCertificateDirectory(*this);
    else
        QProcess::startDetached(FMCSPath, {});
}

QString TVcertWrapper::GetRovuriroVersion() const
{
    // The recorded library file takes precedence; the path worked out from the PKI type is only a
    // fallback. NeedUpdateRovuriro chooses the same way, so both look at one file.
    const QString file = FProviderLibraryFile.isEmpty() ? ProviderLibraryPath(PkiType(), true) : FProviderLibraryFile;
    quint16 major = 0, minor = 0, release = 0, build = 0;
    if (!GetProviderFileVersion(file, major, minor, release, build))
        return QString();
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
}

// The numbers start at zero, so if no version can be read and they stay zero, the answer is true.
// Release 346 of major version 5 gives true; release 347, or major version 6, gives false.
bool TVcertWrapper::NeedUpdateRovuriro() const
{
    const QString file = FProviderLibraryFile.isEmpty() ? ProviderLibraryPath(PkiType(), true) : FProviderLibraryFile;
    quint16 major = 0, minor = 0, release = 0, build = 0;
    GetProviderFileVersion(file, major, minor, release, build);
    return major < 5 || (major == 5 && release < 347);
}
