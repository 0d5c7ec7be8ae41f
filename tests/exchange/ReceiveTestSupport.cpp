#include "ReceiveTestSupport.h"

#include "core/settings/ParamStores.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <stdexcept>

namespace {

void WriteBytes_ReceiveTestSupport(const QString& path, const QByteArray& body)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write throws as well as a failed open. The file is closed when the function returns,
    // so an openssl process started next sees the whole body.
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
        throw std::runtime_error("the test file cannot be written");
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the test file cannot be read");
    return file.readAll();
}

// The package that importing it passes to the fake's behaviour.
class TFakePackageImporter final : public IPackageImporter
{
public:
    TFakePackageImporter(TFakeImporterRegistry& registry, QString className)
        : m_registry(registry), m_className(std::move(className))
    {
    }
    void SetDocReceiver(TOrderReceiver* receiver) override { m_receiver = receiver; }
    void ImportDoc(TFileList& files) override
    {
        // The package is recorded before the callback runs, so it stays listed even when the
        // callback throws. SetDocReceiver must come first if a callback is set, because the
        // receiver is dereferenced there.
        TFakeImporterRegistry::Package package;
        package.importer = m_className;
        // A file without IDs gets 0 in both ID lists, which keeps the three lists equally long:
        // index i means the same file in each.
        for (int i = 0; i < files.Count(); ++i) {
            package.files << QFileInfo(files[i]).fileName();
            package.fileIds << (files.HasIDs(i) ? files.GetFileID(i) : 0);
            package.impFileIds << (files.HasIDs(i) ? files.GetImpFileID(i) : 0);
        }
        m_registry.packages << package;
        if (m_registry.import)
            m_registry.import(*m_receiver, files);
    }

private:
    TFakeImporterRegistry& m_registry;
    QString m_className;
    TOrderReceiver* m_receiver = nullptr;
};

} // namespace

// ---------------------------------------------------------------------------
// TPackageBuilder

TPackageBuilder::TPackageBuilder(const TestPki& pki, QString workFolder) : m_pki(pki), m_folder(std::move(workFolder))
{
}

// The work files have fixed names that each call overwrites, so builders sharing a folder must not
// run at the same time.
QByteArray TPackageBuilder::DetachedSignature(const QByteArray& body, const QStringList& signers) const
{
    const QString data = m_folder + QStringLiteral("/builder-data");
    const QString signature = m_folder + QStringLiteral("/builder-data.sgn");
    WriteBytes_ReceiveTestSupport(data, body);
    // Without -binary, openssl would convert line endings to CRLF before signing, and the
    // signature would not match the raw bytes in the archive.
    QStringList arguments = {QStringLiteral("cms"), QStringLiteral("-sign"), QStringLiteral("-binary"),
                             QStringLiteral("-in"), data};
    // Each signer adds its own certificate and key pair, so several signers end up in one
    // signature file.
    for (const QString& signer : signers)
        arguments << QStringLiteral("-signer") << m_pki.cert(signer) << QStringLiteral("-inkey") << m_pki.key(signer);
    arguments << QStringLiteral("-outform") << QStringLiteral("DER") << QStringLiteral("-out") << signature;
    TestPki::openssl(arguments);
    return ReadBytes(signature);
}

TPackageBuilder& TPackageBuilder::Signed(const QString& name, const QByteArray& body, const QStringList& signers)
{
    m_entries.append({name, body});
    // The twin's name loses the folder and only the last suffix: "in/a.b.xml" gets "a.b.SGN".
    if (!signers.isEmpty())
        m_entries.append({QFileInfo(name).completeBaseName() + QStringLiteral(".SGN"), DetachedSignature(body, signers)});
    return *this;
}

TPackageBuilder& TPackageBuilder::Tampered(const QString& name, const QByteArray& body, const QStringList& signers)
{
    // With the body "<doc/>" the entry holds "<doc/>tampered", while its twin signs "<doc/>".
    m_entries.append({name, body + "tampered"});
    m_entries.append({QFileInfo(name).completeBaseName() + QStringLiteral(".SGN"), DetachedSignature(body, signers)});
    return *this;
}

TPackageBuilder& TPackageBuilder::Entry(const QString& name, const QByteArray& body)
{
    m_entries.append({name, body});
    return *this;
}

QByteArray TPackageBuilder::Zip() const
{
    const QString archive = m_folder + QStringLiteral("/builder.zip");
    QFile::remove(archive);
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (zip == nullptr)
        throw std::runtime_error("the test archive cannot be made");
    for (const auto& entry : m_entries) {
        // The final 0 leaves the buffer owned by m_entries. libzip reads it only in zip_close, so
        // the entries must stay unchanged until then.
        zip_source_t* source = zip_source_buffer(zip, entry.second.constData(), zip_uint64_t(entry.second.size()), 0);
        // No overwrite flag is given, so a repeated name throws. Signed "a.xml" and signed "a.txt"
        // clash this way, as both produce "a.SGN".
        if (zip_file_add(zip, entry.first.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0)
            throw std::runtime_error(zip_strerror(zip));
    }
    if (zip_close(zip) != 0)
        throw std::runtime_error("the test archive cannot be written");
    return ReadBytes(archive);
}

QByteArray TPackageBuilder::Encrypt(const QByteArray& bytes) const
{
    const QString plain = m_folder + QStringLiteral("/builder-plain.zip");
    const QString encrypted = m_folder + QStringLiteral("/builder.cry");
    WriteBytes_ReceiveTestSupport(plain, bytes);
    // The certificate at the end names the recipient, whose private key is needed to decrypt. The
    // openssl in use must provide the gost89 cipher.
    TestPki::openssl({QStringLiteral("cms"), QStringLiteral("-encrypt"), QStringLiteral("-binary"),
                      QStringLiteral("-gost89"), QStringLiteral("-in"), plain, QStringLiteral("-outform"),
                      QStringLiteral("DER"), QStringLiteral("-out"), encrypted, m_pki.cert(QStringLiteral("p2001"))});
    return ReadBytes(encrypted);
}

// ---------------------------------------------------------------------------
// TTestChannel

void TTestChannel::MarkMessageProcessed(int message)
{
    // The call returns normally, so the run cannot tell that the mark was lost.
    if (losesMarks)
        return;
    marks << message;
    if (marksFile.isEmpty())
        return;
    QFile file(marksFile);
    if (file.open(QIODevice::Append))
        file.write(QByteArray::number(message) + '\n');
}

void TTestChannel::OpenMessages()
{
    // The counter falls with each failure: with openFailures at 2, two calls throw, the third
    // succeeds and opens becomes 1.
    if (openFailures > 0) {
        --openFailures;
        throw EOrderReceiverError(QStringLiteral("Канал недоступен"));
    }
    ++opens;
}

void TTestChannel::SaveAttachment(int message, int attachment, const QString& target)
{
    // A failed attempt writes no file and adds nothing to saved, so saved lists completed writes
    // only.
    if (saveFailures > 0) {
        --saveFailures;
        throw EOrderReceiverError(QStringLiteral("Вложение не получено"));
    }
    WriteBytes_ReceiveTestSupport(target, messages[message][attachment].body);
    saved << target;
}

// ---------------------------------------------------------------------------
// TFakeImporterRegistry

std::unique_ptr<IPackageImporter> TFakeImporterRegistry::GetImporter(TFileList&)
{
    return std::make_unique<TFakePackageImporter>(*this, QString());
}

std::unique_ptr<IPackageImporter> TFakeImporterRegistry::ImporterByClassName(const QString& className)
{
    // The match is exact and case-sensitive; an unlisted name gives null, whereas GetImporter
    // returns an importer for whatever files it is given.
    if (!classNames.contains(className))
        return nullptr;
    return std::make_unique<TFakePackageImporter>(*this, className);
}

// ---------------------------------------------------------------------------
// ReceiveRunTest

void ReceiveRunTest::SetUp()
{
    ExchangeRunTest::SetUp();
    // A skip or fatal failure in the base SetUp only leaves that function, so it has to be checked
    // here before going on.
    if (IsSkipped() || HasFatalFailure())
        return;
    // The installed pointer refers to a member of this fixture, so TearDown must replace it before
    // the fixture is destroyed.
    m_previousRegistry = SetImporterRegistry(&registry);
    ParamStore()->SetPBNS(QStringLiteral("BadDocumentsDir"), bad.path());
    ParamStore()->SetPBNS(QStringLiteral("UnknownFilesDir"), unknown.path());
    // Each arrival is imported unless a test asks for the duplicate check.
    ParamStore()->SetPBNB(QStringLiteral("PROCCES_FILES_ONLY_ONCE"), false);
    // Hashes are cleared here and again in TearDown, so packages processed in one test do not
    // count as duplicates in another.
    ImportJournal::ClearProcessedHashes();
}

void ReceiveRunTest::TearDown()
{
    SetImporterRegistry(m_previousRegistry);
    ImportJournal::ClearProcessedHashes();
    ExchangeRunTest::TearDown();
}

void ReceiveRunTest::Receive(TTestChannel& channel)
{
    channel.ReceiveDocs();
}

QByteArray ReceiveRunTest::SimplePackage(const QString& name, const QByteArray& body) const
{
    // With the defaults the archive holds "doc.xml" and "doc.SGN", signed by the builder's default
    // signer.
    return Builder().Signed(name, body).Encrypted();
}

QStringList ReceiveRunTest::FilesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files);
    // QDir sorts without regard to case by default; this sort is case-sensitive, so "B.xml" comes
    // before "a.xml".
    names.sort();
    return names;
}

QString ReceiveRunTest::JournaledPackages() const
{
    // The inner join leaves out a package whose file_id has no row in files.
    return Column(QStringLiteral("select f.file_name from imp_packages p join files f on f.file_id = p.file_id "
                                 "order by p.package_id"));
}

QString ReceiveRunTest::JournaledFiles() const
{
    return Column(QStringLiteral("select f.file_name from imp_files i join files f on f.file_id = i.file_id "
                                 "order by i.imp_file_id"));
}
