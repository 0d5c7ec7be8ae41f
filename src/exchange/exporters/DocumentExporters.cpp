/*
 * Turns collected documents into packages for the depository. ExportDocs walks a fixed table of
 * exporters; each takes the documents it accepts out of the shared collection and runs its own
 * ExportDoc, for which the base class provides signing, zipping, optional encryption and linking
 * of the stored files. The path of a finished package goes to the caller's list, and progress to
 * the caller through OnExporterNotify. Working files are deleted after each exporter, on success
 * and on failure, unless StoreTempFiles is set. Documents that no exporter took raise an error at
 * the end.
 */
#include "exchange/exporters/DocumentExporters.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/files/ZipUtils.h"
#include "core/settings/ParamStores.h"
#include "crypto/CryptoManager.h"
#include "crypto/VcertFiles.h"
#include "documents/files/StoredFiles.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/rows/DocumentRows.h"
#include "documents/signer/FileNameProviders.h"
#include "exchange/attorney/AttorneyOrderProcessor.h"
#include "exchange/exporters/FileExporters.h"
#include "exchange/exporters/OrderExporters.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

namespace {

const QString kPackage = QStringLiteral("PACKAGE");

template <class T>
std::unique_ptr<TDocExporter> MakeExporter(const TExporterSettings& settings)
{
    return std::make_unique<T>(settings);
}

struct TExporterRow {
    TExporterSettings settings;
    std::unique_ptr<TDocExporter> (*make)(const TExporterSettings&);
};

// The exporters in the order they are asked.
const std::vector<TExporterRow>& Rows()
{
    // The first match wins, so the narrow rows must stand before the Always row of the same
    // document type: advice, attorney and LEI orders before TOrderExporter, FATCA before
    // TTranzitExporter. Moved below it, they would never get a document.
    static const std::vector<TExporterRow> rows = {
        {{dtOrder, QStringLiteral("P"), QStringLiteral("ASADVXML"),
          TExporterAcceptance::AdviceDescriptor, kPackage},
         &MakeExporter<TAdviceExporter>},
        {{dtOrder, QStringLiteral("K"), QStringLiteral("XML"),
          TExporterAcceptance::AttorneyOrder, QString()},
         &MakeExporter<TAttorneyOrderExporter>},
        {{dtOrder, QStringLiteral("#"), QStringLiteral("XML"),
          TExporterAcceptance::LEIDescriptor, QStringLiteral("LEI_PACK")},
         &MakeExporter<TVerifLEIRequestExporter>},
        {{dtOrder, QStringLiteral("K"), QStringLiteral("XML"), TExporterAcceptance::Always, kPackage},
         &MakeExporter<TOrderExporter>},
        {{dtTranzit, QStringLiteral("Y"), QString(), TExporterAcceptance::FATCADescriptor, kPackage},
         &MakeExporter<TFATCAExporter>},
        {{dtTranzit, QStringLiteral("W"), QString(), TExporterAcceptance::Always, kPackage},
         &MakeExporter<TTranzitExporter>},
        {{dtFiles, QString(), QString(), TExporterAcceptance::Always, kPackage},
         &MakeExporter<TFileExporter>},
        {{dtRepozit2, QStringLiteral("F"), QString(), TExporterAcceptance::Always, kPackage},
         &MakeExporter<TRepozitExporter>},
    };
    return rows;
}

bool Accepts(TExporterAcceptance acceptance, const TDocumentItem& item)
{
    switch (acceptance) {
    case TExporterAcceptance::Always:
        return true;
    case TExporterAcceptance::AdviceDescriptor:
        return item.OrderDescId() == 202;
    case TExporterAcceptance::LEIDescriptor:
        return item.OrderDescId() == 272;
    case TExporterAcceptance::FATCADescriptor:
        return GetOrderDescId(item.DocId()) == 611;
    case TExporterAcceptance::AttorneyOrder: {
        TAttorneyOrderProcessor& attorney = GetAttorneyOrderProcessor();
        // IsAttorneyOrder is asked only when the processor is active and AmIPostman is false;
        // otherwise the order falls through to the later rows.
        return attorney.Active() && !attorney.AmIPostman() && attorney.IsAttorneyOrder(item.DocId());
    }
    }
    return false;
}

[[noreturn]] void RaiseExporterNotFound(int docId)
{
    throw Exception(QStringLiteral("Exporter not found (doc_id = %1)").arg(docId));
}

} // namespace

// ---------------------------------------------------------------------------
// TDocExporter

TDocExporter::TDocExporter(const TExporterSettings& settings) : FSettings(settings) {}

TDocExporter::~TDocExporter() = default;

bool TDocExporter::ItsMyDocs(const TDocumentItem& item)
{
    // The type is compared first, so the descriptor lookups run only for documents of the right
    // type.
    return item.DocType() == FSettings.kind && Accepts(FSettings.accepts, item);
}

void TDocExporter::ExportDocsToPackage(TDocumentCollection& DocToSend, QStringList& PackageList, bool EncryptForKVB)
{
    // What an earlier call left behind is reset. FPackageList points at the caller's list and may
    // be used only during this call.
    FEncryptForKVB = EncryptForKVB;
    FDocs.Clear();
    FWrittenFiles.clear();
    FPackageList = &PackageList;
    // Runs backwards, because Delete shifts the later items down; the documents therefore reach
    // FDocs last one first. The item must be added to FDocs before the delete, after which the
    // reference no longer holds.
    for (int i = DocToSend.Count() - 1; i >= 0; --i) {
        const TDocumentItem& item = DocToSend[i];
        if (ItsMyDocs(item)) {
            FDocs.Add(item.DocId(), item.DocType());
            DocToSend.Delete(i);
        }
    }
    if (FDocs.Count() == 0)
        return;
    try {
        ExportDoc();
    } catch (...) {
        DeleteWrittenFiles();
        throw;
    }
    DeleteWrittenFiles();
}

void TDocExporter::DeleteWrittenFiles()
{
    if (ParamStore()->GetPBNB(QStringLiteral("StoreTempFiles")))
        return;
    QStringList files = FWrittenFiles;
    for (int i = 0; i < FDocs.Count(); ++i)
        if (!FDocs[i].FileName().isEmpty())
            files << FDocs[i].FileName();
    for (const QString& file : files) {
        // For order.xml this takes the file itself, its signature under the name SignFileName
        // gives, and order.SGN. A file that does not exist is no error, as the result of remove is
        // ignored.
        QFile::remove(file);
        QFile::remove(SignFileName(file));
        QFile::remove(ChangeFileExt(file, QStringLiteral(".SGN")));
    }
}

void TDocExporter::AddWrittenFile(const QString& fileName)
{
    FWrittenFiles << fileName;
}

QString TDocExporter::DocumentLine(int docId, const QString& fileName) const
{
    // The document by its number; its kind by name where doc_types has one.
    QString kind = GetDocTypeDescription(docId > 0 ? GetDocType(docId) : FSettings.kind);
    // The lookup answers "-1" when it has no name, and the code of the type stands in.
    if (kind == QLatin1String("-1"))
        kind = DocTypeToCode(docId > 0 ? GetDocType(docId) : FSettings.kind);
    const QString number = docId > 0 ? QStringLiteral(" №") + GetDocNum(docId) : QString();
    return QStringLiteral("\tДокумент: %1%2: %3").arg(kind, number, QFileInfo(fileName).fileName());
}

int TDocExporter::DocOfFile(int fileId)
{
    // The min picks one document when a file is linked to several. Without a link the result is 0,
    // and DocumentLine then names the exporter's own type without a number.
    return GetParamValue(QStringLiteral("select min(doc_id) from doc_file where file_id = :P0"), {fileId}).toInt();
}

void TDocExporter::AttachSignatures(const TStoredFileList& files)
{
    for (qsizetype i = files.size() - 1; i >= 0; --i) {
        TCryptoManager::Instance().AttachSign(files[i].path);
        NotifyLog(DocumentLine(DocOfFile(files[i].fileId), files[i].path));
    }
}

int TDocExporter::MakePackage(const TStoredFileList& files)
{
    // Without a fixed first character the package borrows that of the first file: Report.xml gives
    // R.
    const QString firstChar =
        FSettings.firstChar.isEmpty() && !files.isEmpty() ? QFileInfo(files.first().path).fileName().left(1)
                                                          : FSettings.firstChar;
    const QString name = TTypedFileNameProvider::GetNextFileName(GetPackageFileType(), firstChar, QString(),
                                                                 QStringLiteral("00"));
    if (name.isEmpty())
        throw Exception(QStringLiteral("Не задан шаблон имени файла типа %1").arg(GetPackageFileType()));
    QString package = StoredFileTarget(TTypedFileNameProvider::GetTempDir(), name);
    QStringList paths;
    for (const TStoredFileEntry& file : files)
        paths << file.path;
    ZipFiles(paths, package);
    // After encryption only the .CRY file goes on: P1.zip is deleted and P1.CRY is put on the
    // list. If encryption fails, the plain zip is deleted too before the error is passed on.
    if (FEncryptForKVB) {
        try {
            TCryptoManager::Instance().EncryptFileForKVB(package);
        } catch (...) {
            QFile::remove(package);
            throw;
        }
        QFile::remove(package);
        package = ChangeFileExt(package, QStringLiteral(".CRY"));
    }
    // The send run deletes the package whatever happens from here on.
    FPackageList->append(package);
    NotifyLog(QStringLiteral("\tПакет документов ") + QFileInfo(package).fileName());
    return AddToFiles(package, kPackage, false, false);
}

void TDocExporter::LinkFilesToPackage(int packageId, const TStoredFileList& files)
{
    // An id of 0 means there is no stored file row to point at, so such a file is packed but not
    // linked.
    for (const TStoredFileEntry& file : files)
        if (file.fileId != 0)
            ExecParamSQL(QStringLiteral("insert into file_file (file1_id, file2_id, file_file_rel_type) "
                                        "values (:P0, :P1, 'PED')"),
                         {packageId, file.fileId});
}

void TDocExporter::PackFiles(const TStoredFileList& files)
{
    // Signing comes before zipping, so that the package is made from files already signed; linking
    // comes last because it needs the id of the stored package.
    AttachSignatures(files);
    LinkFilesToPackage(MakePackage(files), files);
}

void TDocExporter::NotifyLog(const QString& line)
{
    if (OnExporterNotify)
        OnExporterNotify(this, entLog, line);
}

void TDocExporter::NotifyAddDoc(int docId)
{
    if (OnExporterNotify)
        OnExporterNotify(this, entAddDoc, docId);
}

// ---------------------------------------------------------------------------
// TDocExporters

TDocExporters& TDocExporters::GetDocExporters()
{
    static TDocExporters registry;
    return registry;
}

void TDocExporters::ExportDocs(TDocumentCollection& DocToSend, QStringList& PackageList, bool EncryptForKVB,
                               const TExporterNotifyEvent& OnExporterNotify)
{
    if (OnExporterNotify)
        OnExporterNotify(nullptr, entLog, QStringLiteral("Документы:"));
    for (const TExporterRow& row : Rows()) {
        if (DocToSend.Count() == 0)
            break;
        const std::unique_ptr<TDocExporter> exporter = row.make(row.settings);
        exporter->OnExporterNotify = OnExporterNotify;
        exporter->ExportDocsToPackage(DocToSend, PackageList, EncryptForKVB);
    }
    // Packages made before this point stay in PackageList; only the first remaining document is
    // named.
    if (DocToSend.Count() > 0)
        RaiseExporterNotFound(DocToSend[0].DocId());
}

QString TDocExporters::GetEDFFileName(int DocId)
{
    TDocumentCollection documents;
    const TDocumentItem& item = documents.Add(DocId);
    for (const TExporterRow& row : Rows()) {
        const std::unique_ptr<TDocExporter> exporter = row.make(row.settings);
        // Asks in the same order as ExportDocs, so the name comes from the exporter that would
        // send the document.
        if (exporter->ItsMyDocs(item))
            return exporter->GetEDFFileName(DocId);
    }
    RaiseExporterNotFound(DocId);
}

void InstallDocExporters()
{
    SetDocExporters(&TDocExporters::GetDocExporters());
}
