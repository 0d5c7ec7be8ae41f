#include "exchange/exporters/OrderExporters.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/files/ZipUtils.h"
#include "core/locks/CounterList.h"
#include "crypto/CryptoManager.h"
#include "documents/files/ExchangeXml.h"
#include "documents/files/FileRelations.h"
#include "documents/files/StoredFiles.h"
#include "documents/links/DocLinks.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/manager/DocManager.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/rows/ChangeLog.h"
#include "documents/rows/DocumentRows.h"
#include "documents/signer/FileNameProviders.h"
#include "exchange/attorney/AttorneyOrderProcessor.h"
#include "xml/GarbageFileList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QUuid>

namespace {

const QString kXml = QStringLiteral("XML");
const QString kXmlAdd = QStringLiteral("XML_ADD");
const QString kAttorneyFilesKey = QStringLiteral("ATTORNEY_ORDER_PACKAGE");

QString OrderXmlRelation()
{
    return FileRelationTypeToCode(frtOrderXml);
}

// The file names of one package, compared without regard to letter case.
class TPackageNames
{
public:
    bool Contains(const QString& path) const { return m_names.contains(path.toLower()); }
    void Add(const QString& path)
    {
        if (Contains(path))
            throw Exception(QStringLiteral("В пакете уже есть файл с именем %1").arg(path));
        m_names.insert(path.toLower());
    }

private:
    QSet<QString> m_names;
};

void RemoveWithSignature(const QString& fileName)
{
    QFile::remove(fileName);
    QFile::remove(SignFileName(fileName));
}

// The temporary files of the attorney's package, deleted however it ends.
class TAttorneyPackageFiles
{
public:
    ~TAttorneyPackageFiles() { DeleteGarbageFiles(kAttorneyFilesKey); }
};

} // namespace

// ---------------------------------------------------------------------------
// TOrderExporter

QString TOrderExporter::GetEDFFileName(int docId)
{
    return TTypedFileNameProvider::GetNextFileName(FSettings.fileType, FSettings.firstChar, QString(),
                                                   GetOrderTypeId(docId).left(2));
}

QString TOrderExporter::OrderFileName(int docId) const
{
    return StoredFileTarget(TTypedFileNameProvider::GetTempDir(),
                            GetStoredFileName(GetDocFileId(docId, OrderXmlRelation(), kXml)));
}

void TOrderExporter::ExportDoc()
{
    QList<TDocumentItem*> pending;
    for (int i = 0; i < FDocs.Count(); ++i) {
        FDocs[i].SetFileName(OrderFileName(FDocs[i].DocId()));
        pending << &FDocs[i];
    }
    bool firstPackage = true;
    while (!pending.isEmpty()) {
        TPackageNames names;
        TStoredFileList files;
        for (auto it = pending.begin(); it != pending.end();) {
            TDocumentItem& item = **it;
            if (names.Contains(item.FileName())) {
                ++it;
                continue;
            }
            if (!firstPackage)
                RemoveWithSignature(item.FileName());
            SaveStoredExchangeXml(item.DocId(), item.FileName());
            names.Add(item.FileName());
            files.append({item.FileName(), GetDocFileId(item.DocId(), OrderXmlRelation(), kXml)});
            if (DocFileExists(item.DocId(), OrderXmlRelation(), kXmlAdd)) {
                const int addId = GetDocFileId(item.DocId(), OrderXmlRelation(), kXmlAdd);
                const QString folder = TTypedFileNameProvider::GetTempDir() + QStringLiteral("Att/");
                QDir().mkpath(folder);
                const QString addFile = StoredFileTarget(folder, GetStoredFileName(addId));
                AddWrittenFile(addFile);
                names.Add(addFile);
                SaveStoredFile(addId, addFile, true, true);
                files.append({addFile, addId});
            }
            it = pending.erase(it);
        }
        std::sort(files.begin(), files.end(), [](const TStoredFileEntry& a, const TStoredFileEntry& b) {
            return a.path.compare(b.path, Qt::CaseInsensitive) < 0;
        });
        PackFiles(files);
        firstPackage = false;
    }
}

// ---------------------------------------------------------------------------
// TVerifLEIRequestExporter

QString TVerifLEIRequestExporter::GetEDFFileName(int docId)
{
    return TTypedFileNameProvider::GetNextFileName(QStringLiteral("LEI_REQ"), FSettings.firstChar, QString(),
                                                   GetOrderTypeId(docId).left(2));
}

// ---------------------------------------------------------------------------
// TAttorneyOrderExporter

void TAttorneyOrderExporter::ExportDoc()
{
    if (GetAttorneyOrderProcessor().PostmanCode().isEmpty())
        throw Exception(
            QStringLiteral("Для отправки поручения необходимо указать код Поверенного в Параметрах ПО ТАЛВ"));
    while (FDocs.Count() > 0)
        ExportTranzitDoc();
}

int TAttorneyOrderExporter::CreateTranzitDoc()
{
    const QString conversationId = QUuid::createUuid().toString().toUpper();
    const int descriptor = GetActiveOrderDescId(QStringLiteral("KVB0STND"));
    const QString number = GetCounterList()->GetCounter(QStringLiteral("TRZT_NUM"));
    const int docId = CreateDocument(QDateTime(QDate::currentDate(), QTime()), dtTranzit, number,
                                     TDocStatus::dsSign, false, false);
    const QString attorney = GetAttorneyOrderProcessor().PostmanCode();
    ExecParamSQL(QStringLiteral("insert into tranzit_docs (doc_id, originator_code, store_in_kvb, encrypted, "
                                "delivery_timed_out, order_desc_id, conversation_id, contragent_code, recipient_code, "
                                "subject) values (:P0, :P1, 'Y', 'N', 'N', :P2, :P3, :P4, :P5, :P6)"),
                 {docId, GetOwnCode(), descriptor, conversationId, attorney, attorney,
                  QStringLiteral("Подача поручения через Поверенного")});
    return docId;
}

void TAttorneyOrderExporter::ExportTranzitDoc()
{
    const QString package = TTypedFileNameProvider::GetTempDir() + TAttorneyOrderProcessor::OrderPackageFileName();
    const int tranzitId = CreateTranzitDoc();
    {
        const TAttorneyPackageFiles cleanup;
        ReplaceGarbageFile(package, kAttorneyFilesKey);
        TPackageNames names;
        QStringList files;
        for (int i = 0; i < FDocs.Count();) {
            const TDocumentItem& item = FDocs[i];
            const QString file = OrderFileName(item.DocId());
            if (names.Contains(file)) {
                ++i;
                continue;
            }
            ReplaceGarbageFile(file, kAttorneyFilesKey);
            ReplaceGarbageFile(SignFileName(file), kAttorneyFilesKey);
            SaveStoredExchangeXml(item.DocId(), file);
            TCryptoManager::Instance().AttachSign(file);
            AddDocLink(item.DocId(), tranzitId, drtOrderTranzit);
            names.Add(file);
            files << file;
            NotifyLog(DocumentLine(item.DocId(), file));
            NotifyLog(QStringLiteral("\t\tДобавлен в НТЭД для отправки Поверенному"));
            FDocs.Delete(i);
        }
        ZipFiles(files, package);
        const int fileId = AddToFiles(package, QStringLiteral("TRZT"), false, true);
        ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, relation_type, file_id) values (:P0, 'TRNZT_FILE', :P1)"),
                     {tranzitId, fileId});
    }
    DocManager().ProcessingDone(tranzitId);
    AddChangeLog(tranzitId, LoggedInUserId(), QLatin1String(ChangeLogEvent::CreateDoc));
    NotifyAddDoc(tranzitId);
}
