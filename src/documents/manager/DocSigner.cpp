/*
 * Signs a document by its kind and moves it to SEND. Orders and file documents are written to
 * working files and signed there before the database transaction opens, so a failed signature
 * changes no rows. Transit and repository documents are signed by their processors inside the
 * transaction. In each case the signature data and the new status are committed together.
 */
#include "documents/manager/DocSigner.h"

#include "core/data/DBLib.h"
#include "core/data/ZeltTrans.h"
#include "core/settings/ParamStores.h"
#include "documents/files/ExchangeXml.h"
#include "documents/files/FileRelations.h"
#include "documents/files/StoredFiles.h"
#include "documents/ports/CryptoManager.h"
#include "documents/ports/DocExporters.h"
#include "documents/ports/DocumentWriter.h"
#include "documents/ports/RepozitProcessor.h"
#include "documents/ports/TranzitProcessor.h"
#include "documents/rows/ChangeLog.h"
#include "documents/rows/DocumentRows.h"
#include "xml/GarbageFileList.h"

#include <QFileInfo>

namespace {

// The status SEND and the SIGN event with the signer, inside the caller's transaction.
void MarkSigned(int docId)
{
    // Runs after the signing calls, because the journal row takes the signer from the crypto
    // manager's current sign id.
    SetDocStatus(docId, TDocStatus::dsSend);
    AddChangeLog(docId, LoggedInUserId(), QLatin1String(ChangeLogEvent::Sign), QString(), QString(), QString(),
                 QString(), CryptoManager().CurrentSignID());
}

// The order's stored file of the type (its XML or attachment); -1 when none.
int OrderFileId(int docId, const QString& fileType)
{
    // SRC_XML links are skipped, so a source file is not mistaken for the order's own; of several
    // matches the lowest file_id wins.
    const QVariant id = GetParamValue(QStringLiteral("select f.file_id from doc_file df "
                                                     "join files f on df.file_id = f.file_id "
                                                     "where f.file_type = :P0 and df.doc_id = :P1 "
                                                     "and df.relation_type <> 'SRC_XML' order by f.file_id limit 1"),
                                      {fileType, docId});
    return id.isNull() ? -1 : id.toInt();
}

// A replaced body is packed as the row's body is, so that the row reads back as written.
bool StoredPacked(int fileId)
{
    return GetParamValue(QStringLiteral("select compressed from files where file_id = :P0"), {fileId}).toString()
           == QLatin1String("Y");
}

QString WithExtension(const QString& fileName, const QString& extension)
{
    // Only the last extension is replaced and any path is dropped: "a.b.xml" with ".zip" gives
    // "a.b.zip". A name such as ".xml" has no base, so the extension is appended, giving
    // ".xml.zip".
    const QFileInfo info(fileName);
    return info.completeBaseName().isEmpty() ? fileName + extension : info.completeBaseName() + extension;
}

// The file and its signature file, registered under the key (an existing file
// of either name is deleted first).
void RegisterWorkingFile(const QString& fileName, const QString& key)
{
    // Must come before the file is written, since registering deletes whatever already has that
    // name.
    ReplaceGarbageFile(fileName, key);
    ReplaceGarbageFile(SignFileName(fileName), key);
}

// Deletes the key's working files however the work ends.
class TWorkingFiles
{
public:
    explicit TWorkingFiles(QString key) : m_key(std::move(key)) {}
    ~TWorkingFiles() { DeleteGarbageFiles(m_key); }
    // Not copyable, because a copy's destructor would delete the files while the original still
    // needs them.
    TWorkingFiles(const TWorkingFiles&) = delete;
    TWorkingFiles& operator=(const TWorkingFiles&) = delete;
    const QString& Key() const { return m_key; }

private:
    QString m_key;
};

QString WorkingFolder()
{
    const QString folder = StoreTempDir();
    ForceFolder(folder);
    return folder;
}

} // namespace

QString TDocSigner::TemporaryFilesKey(int docId)
{
    // One key per document, for example "TDocManager.Signing.42", so cleaning up after one signing
    // leaves the files of other documents alone.
    return QStringLiteral("TDocManager.Signing.%1").arg(docId);
}

// Works in three stages: write and sign the XML, do the same for an attachment if there is one,
// then store both with the status in one transaction.
void TDocSigner::SignOrder(int docId)
{
    const int xmlFileId = OrderFileId(docId, QStringLiteral("XML"));
    const QString folder = WorkingFolder();
    // The attachment gets its own subfolder, so its file and signature cannot overwrite those of
    // the XML, whose base name it shares.
    const QString attachmentFolder = folder + QStringLiteral("Att/");
    ForceFolder(attachmentFolder);
    // An order without a stored XML file takes its name from the exporter, and a files row is
    // added for it below.
    const QString name = xmlFileId > 0 ? GetStoredFileName(xmlFileId) : GetDocExporters().GetEDFFileName(docId);

    // Declared before the transaction, so the working files outlive it and are deleted on return
    // or when an exception passes through.
    const TWorkingFiles files(TemporaryFilesKey(docId));
    const QString xmlFile = StoredFileTarget(folder, name);
    RegisterWorkingFile(xmlFile, files.Key());
    WriteExchangeXml(docId, xmlFile);
    CryptoManager().SignFile(xmlFile, false);

    const int attachmentId = OrderFileId(docId, QStringLiteral("XML_ADD"));
    QString attachmentFile;
    if (attachmentId > 0) {
        attachmentFile = StoredFileTarget(attachmentFolder, WithExtension(name, QStringLiteral(".zip")));
        RegisterWorkingFile(attachmentFile, files.Key());
        SaveStoredFile(attachmentId, attachmentFile, true, false);
        CryptoManager().SignFile(attachmentFile, false);
    }

    InThreadTransaction([&] {
        if (xmlFileId > 0) {
            // The stored XML is replaced by the text just signed, so that body and signature
            // belong together.
            UpdateStoredFile(xmlFileId, xmlFile, true, StoredPacked(xmlFileId), false);
        } else {
            // First stored XML of this order: the new file also needs its doc_file row, or the
            // order would not be linked to it.
            const int newId = AddToFiles(xmlFile, QStringLiteral("XML"), true, true);
            ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (:P0, :P1, :P2)"),
                         {docId, newId, FileRelationTypeToCode(frtOrderXml)});
        }
        if (attachmentId > 0)
            UpdateStoredFile(attachmentId, attachmentFile, true, StoredPacked(attachmentId), true);
        MarkSigned(docId);
    });
}

void TDocSigner::SignTranzit(int docId, bool leaveSignature)
{
    // The processor's changes roll back if the status or journal row cannot be written.
    InThreadTransaction([&] {
        TranzitProcessor().SignTranzitDoc(docId, leaveSignature);
        MarkSigned(docId);
    });
}

// The document's file is signed as stored: it is exported unchanged, and only its signature is
// written back, not the body.
void TDocSigner::SignFilesDoc(int docId)
{
    const int fileId = GetDocFileId(docId, FileRelationTypeToCode(frtFiles));
    const TWorkingFiles files(TemporaryFilesKey(docId));
    const QString file = StoredFileTarget(WorkingFolder(), GetStoredFileName(fileId));
    RegisterWorkingFile(file, files.Key());
    SaveStoredFile(fileId, file, true, false);
    CryptoManager().SignFile(file, false);
    InThreadTransaction([&] {
        // The signature is read from the file beside the working copy, so this must finish before
        // the working files are deleted.
        SaveFileSign(fileId, SignFileName(file));
        MarkSigned(docId);
    });
}

// Needs no working files here; the processor signs within the same transaction as the status
// change, so neither remains without the other.
void TDocSigner::SignRepozit(int docId)
{
    InThreadTransaction([&] {
        RepozitProcessor().SignDoc(docId);
        MarkSigned(docId);
    });
}
