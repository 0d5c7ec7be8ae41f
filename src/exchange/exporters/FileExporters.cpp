#include "exchange/exporters/FileExporters.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/settings/ParamStores.h"
#include "crypto/DocumentCryptoPort.h"
#include "documents/files/StoredFiles.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/ports/RepozitProcessor.h"
#include "documents/ports/TranzitProcessor.h"
#include "documents/rows/DocumentRows.h"
#include "documents/signer/FileNameProviders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kCoveringLetter = QStringLiteral("CVR_LET");
const QString kCoveringLetterName = QStringLiteral("WINF.XML");

// The stored file's extension as a name template takes it: with its dot.
QString OriginalExt(const QFileInfo& stored)
{
    return stored.suffix().isEmpty() ? QString() : QLatin1Char('.') + stored.suffix();
}

bool IsCoveringLetterName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return name.compare(kCoveringLetterName, Qt::CaseInsensitive) == 0
           || name.compare(QStringLiteral("WINF.SGN"), Qt::CaseInsensitive) == 0;
}

} // namespace

// ---------------------------------------------------------------------------
// TExportWorkFolder

TExportWorkFolder::TExportWorkFolder(const QString& fileType, const QString& firstChar)
{
    const QString name = TTypedFileNameProvider::GetNextFileName(fileType, firstChar, QString(), QStringLiteral("00"));
    if (name.isEmpty())
        throw Exception(QStringLiteral("Не задан шаблон имени файла типа %1").arg(fileType));
    m_path = StoredFileTarget(TTypedFileNameProvider::GetTempDir(), name) + QLatin1Char('/');
    QDir().mkpath(m_path);
}

TExportWorkFolder::~TExportWorkFolder()
{
    QDir(m_path).removeRecursively();
}

// ---------------------------------------------------------------------------
// TFileExporter

QString TFileExporter::FileRelation() const
{
    return QStringLiteral("FILES");
}

QString TFileExporter::GetEDFFileName(int docId)
{
    const QFileInfo stored(GetStoredFileName(GetDocFileId(docId, FileRelation())));
    const QString name = TTypedFileNameProvider::GetNextFileName(GetOrderTypeId(docId), stored.fileName().left(1),
                                                                 OriginalExt(stored), QStringLiteral("00"));
    // Not every file document type has a file type with a name template (an
    // external file has none): such a file travels under the name it was
    // stored with rather than under no name at all.
    return name.isEmpty() ? stored.fileName() : name;
}

void TFileExporter::ExportDoc()
{
    for (int i = 0; i < FDocs.Count(); ++i) {
        TDocumentItem& item = FDocs[i];
        item.SetFileName(StoredFileTarget(TTypedFileNameProvider::GetTempDir(), GetEDFFileName(item.DocId())));
        const int fileId = GetDocFileId(item.DocId(), FileRelation());
        SaveStoredFile(fileId, item.FileName(), true, true);
        PackFiles({{item.FileName(), fileId}});
    }
}

// ---------------------------------------------------------------------------
// TFATCAExporter

QString TFATCAExporter::FileRelation() const
{
    return QStringLiteral("TRNZT_FILE");
}

QString TFATCAExporter::GetEDFFileName(int docId)
{
    const QFileInfo stored(GetStoredFileName(GetDocFileId(docId, FileRelation())));
    return TTypedFileNameProvider::GetNextFileName(QStringLiteral("PACKAGE"), FSettings.firstChar, OriginalExt(stored),
                                                   QStringLiteral("00"));
}

// ---------------------------------------------------------------------------
// TTranzitExporter

void TTranzitExporter::ExportDoc()
{
    for (int i = 0; i < FDocs.Count(); ++i) {
        const int docId = FDocs[i].DocId();
        const TExportWorkFolder folder(QStringLiteral("TRZT"), FSettings.firstChar);
        const QString coveringLetter = folder.Path() + kCoveringLetterName;
        const TDocStatus status = GetDocStatus(docId);
        const bool answering = status == TDocStatus::dsReceived || status == TDocStatus::dsAgreed
                               || status == TDocStatus::dsRECEIVEDERR;
        PackFiles(answering ? AnswerFiles(docId, coveringLetter) : SendFiles(docId, folder.Path(), coveringLetter));
    }
}

TStoredFileList TTranzitExporter::AnswerFiles(int docId, const QString& coveringLetter)
{
    const QVariant newest = GetParamValue(QStringLiteral("select max(file_id) as id from doc_file "
                                                         "where relation_type = 'CVR_LET' and doc_id = :P0"),
                                          {docId});
    if (newest.isNull())
        throw Exception(QStringLiteral("Транзитный документ %1 не содержит сопроводительного письма!").arg(docId));
    SaveStoredFile(newest.toInt(), coveringLetter, true, false);
    TDocumentCryptoPort().SignFile(coveringLetter, false);
    return {{coveringLetter, newest.toInt()}};
}

TStoredFileList TTranzitExporter::SendFiles(int docId, const QString& folder, const QString& coveringLetter)
{
    TStoredFileList files = TranzitProcessor().RestoreTranzitFiles(docId, folder);
    if (files.isEmpty())
        throw Exception(QStringLiteral("Транзитный документ %1 не содержит файлов!").arg(docId));
    files.removeIf([](const TStoredFileEntry& file) { return IsCoveringLetterName(file.path); });
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        if (IsCoveringLetterName(name))
            QFile::remove(folder + name);
    TranzitProcessor().CreateCoveringLetter(docId, ParamStore()->GetPBNB(QStringLiteral("TestMessages")),
                                            coveringLetter);
    TDocumentCryptoPort().SignFile(coveringLetter, false);
    const int letterId = AddToFiles(coveringLetter, kCoveringLetter, true, true);
    ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (:P0, :P1, :P2)"),
                 {docId, letterId, kCoveringLetter});
    files.append({coveringLetter, letterId});
    return files;
}

// ---------------------------------------------------------------------------
// TRepozitExporter

void TRepozitExporter::ExportDoc()
{
    for (int i = 0; i < FDocs.Count(); ++i) {
        const int docId = FDocs[i].DocId();
        const TExportWorkFolder folder(QStringLiteral("RPZT"), FSettings.firstChar);
        const TStoredFileList files = RepozitProcessor().RestoreDocFiles(docId, folder.Path());
        if (files.isEmpty())
            throw Exception(QStringLiteral("Документ Репозитария %1 не содержит файлов!").arg(docId));
        PackFiles(files);
    }
}
