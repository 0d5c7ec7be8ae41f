// A received package as the provider reads it. The input is taken three ways,
// through the provider's own entry points, on a session of the participant's
// key (p2001 of the test PKI) over a local store that trusts the test CAs and
// holds the depository's certificates:
//  - as the detached signature file of a small fixed data file, which the
//    package import checks for the depository's signature: every signature's
//    status, reason and signer certificate are read;
//  - as an encrypted package, decrypted with its sender's certificate; what it
//    opens to is read as an archive, for the names of the files inside;
//  - as a certificate, decoded into the provider's record with every name.
// Each of the two library generations reads it in turn.
//
// Whatever is refused raises an exception. A check that answers "valid" must
// name a signer for every signature and give each the status 0; a decrypt
// that succeeds must leave the decrypted file.

#include "FuzzSupport.h"

#include "TestPki.h"
#include "core/files/ZipUtils.h"
#include "crypto/RovuriroCertificate.h"
#include "crypto/RovuriroCryptoProvider.h"
#include "crypto/RovuriroSignature.h"

#include <QFile>
#include <QStringList>

#include <array>
#include <exception>
#include <memory>

namespace {

const QByteArray kData = QByteArrayLiteral("<order n=\"1\"/>\n");

struct Session {
    std::unique_ptr<TRovuriroCryptoProvider> provider;
    QString folder;
};

Session Open(TPkiType kind, const QString& library)
{
    const TestPki& pki = TestPki::instance();
    Session session;
    session.folder = fuzz::ProcessFolder() + (kind == pkiLegacy ? QStringLiteral("/legacy") : QStringLiteral("/current"));
    fuzz::EmptyFolder(session.folder);
    const QString store = pki.makeFullStore(session.folder + QStringLiteral("/local.pem"));
    const QString pse = pki.makePse(session.folder + QStringLiteral("/own.pse"), {QStringLiteral("p2001")});
    session.provider = std::make_unique<TRovuriroCryptoProvider>(kind, true, library);
    session.provider->InitializeLocal(pse, store, TTraceLineCallback(), 0, QString());
    fuzz::WriteFile(session.folder + QStringLiteral("/order.xml"), kData);
    return session;
}

// Reads what the program shows of a certificate; the texts are only made.
void ReadNames(const TRovuriroCertificate& certificate)
{
    (void)certificate.Subject();
    (void)certificate.Issuer();
    (void)certificate.SerialNumber();
    (void)certificate.KeyId();
    (void)certificate.Algorithm();
    (void)certificate.NotBefore();
    (void)certificate.NotAfterPrivate();
    const TAltNameLegacy* names = certificate.SubjectAltName();
    if (names != nullptr && names->surname != nullptr)
        (void)QByteArray(names->surname);
}

void Verify(Session& session, const QByteArray& input)
{
    const QString data = session.folder + QStringLiteral("/order.xml");
    const QString sgn = session.folder + QStringLiteral("/order.SGN");
    fuzz::WriteFile(sgn, input);
    std::unique_ptr<TRovuriroSignatures> signatures;
    bool valid = false;
    try {
        valid = session.provider->VerifyFile(signatures, sgn, data, false);
    } catch (const std::exception&) {
        return;
    }
    if (!signatures)
        return;
    for (int i = 0; i < signatures->Count(); ++i) {
        const TRovuriroSignature* signature = signatures->SignatureAt(i);
        if (signature->Status() != 0)
            (void)signature->StatusStr();
        if (signature->Certificate() != nullptr)
            ReadNames(*signature->Certificate());
        else if (valid)
            fuzz::Fail(QStringLiteral("a valid signature without its signer"));
        if (valid && signature->Status() != 0)
            fuzz::Fail(QStringLiteral("the check is valid with a signature of status %1").arg(signature->Status()));
    }
    if (valid && signatures->Count() == 0)
        fuzz::Fail(QStringLiteral("the check is valid without any signature"));
}

void Decrypt(Session& session, const QByteArray& input)
{
    const QString cry = session.folder + QStringLiteral("/package.CRY");
    const QString zip = session.folder + QStringLiteral("/package.ZIP");
    fuzz::WriteFile(cry, input);
    QFile::remove(zip);
    TRovuriroCertificatePtr sender;
    try {
        session.provider->DecryptFile(cry, zip, &sender);
    } catch (const std::exception&) {
        return;
    }
    if (sender)
        ReadNames(*sender);
    if (!QFile::exists(zip))
        fuzz::Fail(QStringLiteral("a decrypt that succeeded left no file"));
    QStringList names;
    try {
        ListZipEntries(zip, names);
    } catch (const std::exception&) {
        // Not an archive: the import refuses it.
    }
}

void Decode(Session& session, const QByteArray& input)
{
    QByteArray bytes = input;
    TMemBlk block{quint32(bytes.size()), reinterpret_cast<uint8_t*>(bytes.data())};
    try {
        const TRovuriroCertificatePtr certificate = TRovuriroCertificate::Create(session.provider.get(), block);
        if (certificate)
            ReadNames(*certificate);
    } catch (const std::exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Kept to the end of the process: the provider libraries are not closed
    // while the process's exit handlers run.
    static auto* sessions = new std::array<Session, 2>{Open(pkiRovuriro, QStringLiteral(PROVIDER_PATH)),
                                                        Open(pkiLegacy, QStringLiteral(LEGACY_PROVIDER_PATH))};
    const QByteArray input = fuzz::Bytes(data, size);
    for (Session& session : *sessions) {
        Verify(session, input);
        Decrypt(session, input);
        Decode(session, input);
    }
    return 0;
}
