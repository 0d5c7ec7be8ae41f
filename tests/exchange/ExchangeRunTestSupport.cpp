#include "ExchangeRunTestSupport.h"

#include "exchange/autoie/AutoIEEngine.h"

#include "core/Singleton.h"
#include "core/data/DBLib.h"
#include "core/files/ZipUtils.h"
#include "crypto/CryptoManager.h"
#include "documents/files/StoredFiles.h"
#include "documents/rows/DocumentRows.h"
#include "xml/GarbageFileList.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>

#include <stdexcept>

namespace {

// Creates missing parent folders first. A failed or short write throws, so a test stops at its
// preparation and not later at a puzzling comparison.
void WriteFile(const QString& path, const QByteArray& body)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
        throw std::runtime_error("the test file cannot be written");
}

} // namespace

int TFakeDocLoader::LoadDocFromXMLFile(const QString& fileName, bool, TDocStatus, const QString&)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Файл %1 не найден").arg(fileName));
    const QString text = QString::fromUtf8(file.readAll());
    loaded << text;
    // Only the beginning of the text is examined, so a file that opens with an XML declaration
    // would be taken for an information letter.
    const bool isOrder = text.startsWith(QStringLiteral("<ORDER"));
    // Without a NUM element the capture is empty, and the document gets an empty number.
    const QString number = QRegularExpression(QStringLiteral("<NUM>([^<]*)</NUM>")).match(text).captured(1);
    const int docId = CreateDocument(QDateTime::currentDateTime(), isOrder ? dtOrder : dtInfoLetter, number,
                                     TDocStatus::dsImport, false, false);
    // A letter needs no second row, while an order's descriptor and counterparty live in orders.
    if (isOrder)
        ExecParamSQL(QStringLiteral("insert into orders (doc_id, order_desc_id, contrag_c) values (:P0, 57, 'KVB000000000')"),
                     {docId});
    return docId;
}

void TRecordingSender::Sending(const QStringList& Files)
{
    TOrderSender::Sending(Files);
    handed << Files;
    for (const QString& file : Files) {
        const QString copy = m_keepFolder + QLatin1Char('/') + QFileInfo(file).fileName();
        // QFile::copy refuses to overwrite, so without the removal a second package of the same
        // name would leave the older copy in place.
        QFile::remove(copy);
        QFile::copy(file, copy);
        kept << copy;
    }
    // Called last, so a handler that throws still leaves the files recorded as handed over.
    if (fail)
        fail(Files);
}

// Both members are read from the sender before it is moved into the registry, which owns it from
// then on. The pointer kept here does not own it.
ScopedSender::ScopedSender(std::unique_ptr<TOrderSender> sender)
    : m_sender(sender.get()), m_type(sender->TransportType())
{
    TSenderCollection::Instance().Register(std::move(sender));
}

ScopedSender::~ScopedSender()
{
    // Unregisters by the remembered type, so the sender itself is not touched. Pointers obtained
    // from get() should not be used after this.
    TSenderCollection::Instance().Unregister(m_type);
}

void ExchangeRunTest::SetUp()
{
    CryptoFacadeTest::SetUp();
    // A skip or a fatal failure in the base SetUp returns from that function only, so it has to be
    // asked about here before going on.
    if (IsSkipped() || HasFatalFailure())
        return;
    // This code separates outgoing from incoming transit documents: MakeTranzit with the same
    // originator makes an outgoing one.
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QStringLiteral("OWN000000001"));
    UseProfile(QStringLiteral("own"), {QStringLiteral("p2001")});
    // Registers the certificate dep1 for the depository; DecryptWithDepositoryKey opens packages
    // with the matching private key.
    AddSigKey(KVBPersonCode, Subject(QStringLiteral("dep1")));
    ParamStore()->SetPBNS(QStringLiteral("ComputerName"), QStringLiteral("PC-ONE"));
    ParamStore()->SetPBNS(QStringLiteral("UserName"), QStringLiteral("tester"));
    // The row is added only when it is missing, so the permission is not duplicated. Its rec_id is
    // then looked up by code for the grant.
    Exec(QStringLiteral("insert into s_permissions (code, name) select 'SIGNING', 'SIGNING' "
                        "where not exists (select 1 from s_permissions where code = 'SIGNING')"));
    Exec(QStringLiteral("insert into s_perm_items (user_id, permission_id) select %1, rec_id from s_permissions "
                        "where code = 'SIGNING'")
             .arg(userId));
    // The counters work over these connections, so the collection is made first and released after
    // the counter list in TearDown.
    m_connections = std::make_unique<TConnectionCollection>(db());
    GetCounterList(m_connections.get());
    // Each setter answers the port it replaced, which is kept so that TearDown can restore it.
    m_previousLog = SetActionLog(&actionLog);
    m_previousMessages = SetSystemMessages(&systemMessages);
    m_previousLoader = SetDocLoader(&loader);
    m_previousFields = SetOrderListFields(&listFields);
    m_previousCrypto = SetCryptoManager(&cryptoPort);
    dirSender = std::make_unique<TRecordingSender>(TZeltTransportType::ttDir, kept.path());
    webSender = std::make_unique<TRecordingSender>(TZeltTransportType::ttWeb, kept.path());
}

void ExchangeRunTest::TearDown()
{
    // Everything is undone in the reverse order of SetUp, with the base fixture last because the
    // earlier steps still rely on it.
    dirSender.reset();
    webSender.reset();
    SetCryptoManager(m_previousCrypto);
    SetOrderListFields(m_previousFields);
    SetDocLoader(m_previousLoader);
    SetSystemMessages(m_previousMessages);
    SetActionLog(m_previousLog);
    FreeCounterList();
    m_connections.reset();
    CryptoFacadeTest::TearDown();
}

int ExchangeRunTest::MakeDocument(TDocType kind, const QString& status)
{
    // Documents made here all get the number "1"; tests must tell them apart by id.
    return CreateDocument(QDateTime::currentDateTime(), kind, QStringLiteral("1"), DocStatusFromCode(status), false,
                          true);
}

int ExchangeRunTest::StoreDocFile(int docId, const QString& relation, const QString& fileType, const QString& name,
                                  const QByteArray& body, bool sign)
{
    const QString path = work.file(QStringLiteral("store/") + name);
    WriteFile(path, body);
    // The signature has to exist before AddToFiles, which is told by the same flag whether there
    // is one to store.
    if (sign)
        cryptoPort.SignFile(path, false);
    const int fileId = AddToFiles(path, fileType, sign, true);
    ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (:P0, :P1, :P2)"),
                 {docId, fileId, relation});
    // With the disk copies gone, an exporter has to write the file out from the database, and the
    // same name can be stored again. Removing a signature that was never made does nothing.
    QFile::remove(path);
    QFile::remove(SignFileName(path));
    return fileId;
}

int ExchangeRunTest::MakeOrder(const QString& status, int orderDescId, const QString& storedName, const QString& xml)
{
    const int docId = MakeDocument(dtOrder, status);
    ExecParamSQL(QStringLiteral("insert into orders (doc_id, order_desc_id, contrag_c) values (:P0, :P1, 'KVB000000000')"),
                 {docId, orderDescId});
    // The default text carries the document's id, so orders made without a text still differ:
    // document 12 gets <ORDER><NUM>12</NUM></ORDER>.
    const QString text = xml.isEmpty() ? QStringLiteral("<ORDER><NUM>%1</NUM></ORDER>").arg(docId) : xml;
    StoreDocFile(docId, QStringLiteral("ORDER_XML"), QStringLiteral("XML"), storedName, text.toUtf8(), true);
    return docId;
}

int ExchangeRunTest::MakeTranzit(const QString& status, int orderDescId, const QString& originator)
{
    const int docId = MakeDocument(dtTranzit, status);
    // No files are stored here; a test adds them with StoreDocFile or through the transit fake.
    ExecParamSQL(QStringLiteral("insert into tranzit_docs (doc_id, is_current, originator_code, store_in_kvb, "
                                "encrypted, delivery_timed_out, order_desc_id) values (:P0, 'Y', :P1, 'Y', 'N', 'N', :P2)"),
                 {docId, originator, orderDescId});
    return docId;
}

QString ExchangeRunTest::SignedFile(const QString& path, const QByteArray& body)
{
    // Unlike StoreDocFile, this leaves both the file and its signature on disk and does not touch
    // the database.
    WriteFile(path, body);
    cryptoPort.SignFile(path, false);
    return path;
}

QString ExchangeRunTest::Status(int docId)
{
    return Scalar(QStringLiteral("select doc_status from documents where doc_id = %1").arg(docId)).toString();
}

void ExchangeRunTest::Send(TDocumentCollection& docs, TRecordingSender& sender)
{
    sender.PrepareSenderAndSend(docs, {}, false, true, false);
}

QStringList ExchangeRunTest::TempFiles() const
{
    QStringList files;
    // Hidden files and subfolders count as leftovers too. Paths are relative and sorted, so tests
    // can compare them with a plain list.
    QDirIterator it(temp.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(temp.path()).relativeFilePath(it.next());
    files.sort();
    return files;
}

QString ExchangeRunTest::DecryptWithDepositoryKey(const QString& package, const QString& plain)
{
    TestPki::openssl({QStringLiteral("cms"), QStringLiteral("-decrypt"), QStringLiteral("-inform"),
                      QStringLiteral("DER"), QStringLiteral("-in"), package, QStringLiteral("-recip"),
                      pki.cert(QStringLiteral("dep1")), QStringLiteral("-inkey"), pki.key(QStringLiteral("dep1")),
                      QStringLiteral("-out"), plain});
    return plain;
}

QByteArray ExchangeRunTest::VerifyAttached(const QString& signedFile, const QString& signer)
{
    const QString content = signedFile + QStringLiteral(".content");
    // -binary keeps line ends untouched, so the content can be compared byte for byte. -certfile
    // supplies the signer's certificate in case the message lacks it, and -purpose any accepts a
    // certificate not issued for mail. The content is written beside the signed file.
    TestPki::openssl({QStringLiteral("cms"), QStringLiteral("-verify"), QStringLiteral("-inform"), QStringLiteral("DER"),
                      QStringLiteral("-binary"), QStringLiteral("-in"), signedFile, QStringLiteral("-CAfile"),
                      pki.cert(QStringLiteral("root2001")), QStringLiteral("-certfile"), pki.cert(signer),
                      QStringLiteral("-purpose"), QStringLiteral("any"),
                      QStringLiteral("-out"), content});
    QFile file(content);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList ExchangeRunTest::ZipEntries(const QString& archive)
{
    QStringList entries;
    ListZipEntries(archive, entries);
    return entries;
}

QString ExchangeRunTest::Unzip(const QString& archive, const QString& name)
{
    // Each package should get a folder name of its own, or the contents of two archives would mix.
    const QString folder = work.file(name);
    UnzipToFolder(archive, folder);
    return folder;
}

void ExchangeRunTest::GrantEditingAndChecking()
{
    for (const char* code : {"DONEEDIT", "DONECHECKING"}) {
        // A single arg() fills every %1, so one value serves all three places in the statement.
        Exec(QStringLiteral("insert into s_permissions (code, name) select '%1', '%1' "
                            "where not exists (select 1 from s_permissions where code = '%1')")
                 .arg(QLatin1String(code)));
        Exec(QStringLiteral("insert into s_perm_items (user_id, permission_id) select %1, rec_id from s_permissions "
                            "where code = '%2'")
                 .arg(userId)
                 .arg(QLatin1String(code)));
    }
}

std::unique_ptr<ScopedSender> ExchangeRunTest::PrepareAutoImport(const TempDir& root, TRecordingSender*& channel)
{
    GrantEditingAndChecking();
    tranzit.onRestore = [this](int, const QString& folder) {
        // filePath adds the separator when it is needed, so the folder may come with or without a
        // trailing slash.
        return TStoredFileList{{SignedFile(QDir(folder).filePath(QStringLiteral("doc.txt")), "transit text"), 0}};
    };
    auto owned = std::make_unique<TRecordingSender>(TZeltTransportType::ttDir, kept.path());
    // The plain pointer is taken before ownership passes to the registration and on to the
    // registry. The channel is valid only while the answered ScopedSender lives.
    channel = owned.get();
    auto registered = std::make_unique<ScopedSender>(std::move(owned));
    ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
    TAutoIEEngine& engine = GetAutoIEEngine();
    // The engine is reached through a global accessor, so its paths are pointed at the test's own
    // root before it runs.
    engine.SetProcessedPath(root.file(QStringLiteral("SENT")));
    engine.SetErrorPath(root.file(QStringLiteral("ERRORS")));
    engine.SetSemaphoreFileName(aetImport, root.file(QStringLiteral("SemaphoreImport.lck")));
    return registered;
}
