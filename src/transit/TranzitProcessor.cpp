/*
 * Signs the files of a document's current transit version, undoes that on retrieval, and restores
 * the files to a folder, sealed when the envelope is closed. The constructor reads the order type,
 * recipient and envelope flag; the type then selects both the file list and the way of signing.
 * LoadFileList rebuilds FTransFiles from the database, so retrieving and restoring call it before
 * they walk the list. Signing works on temporary copies: a stored file is written out, signed and
 * stored back under the same id, while a generated XML is added as a new file.
 */
#include "transit/TranzitProcessor.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "crypto/CryptoManager.h"
#include "documents/files/StoredFiles.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/lookups/TranzitLookups.h"
#include "documents/ports/DocumentWriter.h"
#include "documents/signer/FileNameProviders.h"
#include "documents/transit/TranzitContragentCerts.h"
#include "documents/transit/TranzitUtils.h"
#include "xml/GarbageFileList.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace {

const QString kTrzt = QStringLiteral("TRZT");
const QString kTrztPrm = QStringLiteral("TRZT_PRM");
const QString kTrztWrd = QStringLiteral("TRZT_WRD");

TCryptoManager& Crypto() { return TCryptoManager::Instance(); }

QString NoVersionText(int docId)
{
    return QStringLiteral("Не найдены данные в таблице tranzit_docs по Doc_ID = %1").arg(docId);
}

// The file's detached signature in whatever letter case it lies beside it.
void RemoveSignature(const QString& fileName)
{
    DeleteFileSafe(ExistingSignFileName(fileName));
    DeleteFileSafe(SignFileName(fileName));
    // Covers a signature named after the base name alone: for "doc.xml" this is "doc.SGN" in the
    // same folder.
    const QFileInfo info(fileName);
    DeleteFileSafe(info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".SGN"));
}

void RemoveWithSignature(const QString& fileName)
{
    DeleteFileSafe(fileName);
    RemoveSignature(fileName);
}

// A stored file written to the temporary folder under its stored name for
// signing; it goes with its signature however the work ends. A file of that
// name left by an earlier run is removed first, so that an old signature
// never joins the new one as a co-signature.
class TWorkFile
{
public:
    explicit TWorkFile(int fileId)
    {
        ForceFolder(StoreTempDir());
        m_path = GetStoredFileTempName(fileId);
        RemoveWithSignature(m_path);
    }
    ~TWorkFile() { RemoveWithSignature(m_path); }
    // Two holders of one path would each delete the file, the first while the other still works on
    // it.
    TWorkFile(const TWorkFile&) = delete;
    TWorkFile& operator=(const TWorkFile&) = delete;
    const QString& Path() const { return m_path; }

private:
    QString m_path;
};

// Signs detached; a file below one byte is refused before the provider sees it.
void SignWorkFile(const QString& fileName)
{
    // TranzitFileSize gives -1 for a missing file and 0 for an empty one, so both are refused
    // here.
    if (TranzitFileSize(fileName) < 1)
        throw Exception(QStringLiteral("Попытка подписать файл нулевой длины"));
    Crypto().SignFile(fileName, false);
}

// A replaced body is packed as the row says its body is, so that it reads back.
bool StoredPacked(int fileId)
{
    // Only "Y" means packed; a null or other value makes the body go back unpacked.
    return GetParamValue(QStringLiteral("select compressed from files where file_id = :P0"), {fileId}).toString()
           == QLatin1String("Y");
}

// The stored file signed (its stored signature kept when withSignature) and stored back with the signature.
void SignStoredFile(int fileId, bool withSignature, bool dropStoredSignature = false)
{
    // Declared first so that the copy outlives all the steps below; its destructor clears up when
    // one of them throws too.
    const TWorkFile work(fileId);
    SaveStoredFile(fileId, work.Path(), true, withSignature);
    // The signature file has to go before the signing step, since a signature found beside the
    // copy would be joined by the new one.
    if (dropStoredSignature)
        RemoveSignature(work.Path());
    SignWorkFile(work.Path());
    UpdateStoredFile(fileId, work.Path(), true, StoredPacked(fileId), false);
}

// Runs the work, then the closing step also after a failure; a failure of the
// closing step after a failed work leaves the work's error to the caller.
template <class Work, class Finally>
void WithFinally(Work work, Finally finally)
{
    // The closing step for a successful run stands after the try block. Inside it, a closing step
    // that throws would be caught and run a second time.
    try {
        work();
    } catch (...) {
        try {
            finally();
        } catch (...) {
        }
        // The inner handler has ended here, so this rethrows the exception of the work, not that
        // of the closing step.
        throw;
    }
    finally();
}

} // namespace

// Returns -1 for a missing path or a folder, which keeps them apart from an empty file with size
// 0.
qint64 TranzitFileSize(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.exists() && info.isFile() ? info.size() : -1;
}

// Adds up the files at every depth, hidden and system ones included: a 10-byte file beside a
// subfolder holding 5 bytes gives 15. A missing folder, or a path to a plain file, gives 0.
qint64 TranzitFolderSize(const QString& folder)
{
    qint64 total = 0;
    if (!QFileInfo(folder).isDir())
        return 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

TTranzitProcessor::TTranzitProcessor(int docId) : FDocID(docId)
{
    const std::unique_ptr<TKVBQuery> row = OpenParamQuery(
        QStringLiteral("select td.tranzit_doc_id, d.doc_date, d.doc_num, oc.order_type_id, td.encrypted, "
                       "td.recipient_code from documents as d, tranzit_docs as td, order_descriptors oc "
                       "where td.doc_id = d.doc_id and d.doc_id = :P0 and td.is_current = 'Y' "
                       "and oc.order_desc_id = td.order_desc_id"),
        {docId}, {ftInteger});
    // Without a current version construction fails, so the other methods can count on the type and
    // recipient having been read.
    if (row->Eof())
        throw ETranzitProcessorError(NoVersionText(docId));
    FTranzitDocID = row->FBNI(QStringLiteral("tranzit_doc_id"));
    FOrderTypeID = row->FBNS(QStringLiteral("order_type_id")).trimmed();
    FClosedEnvelope = row->FBNS(QStringLiteral("encrypted")) == QLatin1String("Y");
    FRecipientCode = row->FBNS(QStringLiteral("recipient_code")).trimmed();
}

// ---------------------------------------------------------------------------
// the file list

int TTranzitProcessor::CurrentTranzitDocId(const QString& sql)
{
    // The current version may have changed since construction, so each load looks its id up again.
    // The order type, envelope flag and recipient keep the values read by the constructor.
    const QVariant id = GetParamValue(sql, {FDocID}, {ftInteger});
    if (id.isNull())
        throw ETranzitProcessorError(NoVersionText(FDocID));
    FTranzitDocID = id.toInt();
    return FTranzitDocID;
}

// Pass null when only FTransFiles is needed. Both loaders append to lines in the order of
// FTransFiles, so for a list that starts empty, entry i describes FTransFiles[i];
// RestoreTranzitFiles depends on that.
void TTranzitProcessor::LoadFileList(TTranzitFileLines* lines)
{
    if (IsStandardTranzitType(FOrderTypeID))
        LoadUntypedFileList(lines);
    else
        LoadGeneralFileList(lines);
}

void TTranzitProcessor::LoadGeneralFileList(TTranzitFileLines* lines)
{
    CurrentTranzitDocId(QStringLiteral("select td.tranzit_doc_id from tranzit_docs as td "
                                       "where td.doc_id = :P0 and td.is_current = 'Y'"));
    // Stays -1 when the agreement has no row or no text file, and then no listed file is taken for
    // its text.
    int agreementFileId = -1;
    QString agreementCode;
    const bool agreement = IsAgreementType(FOrderTypeID);
    if (agreement) {
        // The table's name comes from the fixed pair of agreement tables.
        const std::unique_ptr<TKVBQuery> row =
            OpenParamQuery(QStringLiteral("select file_id, agrement_code from %1 where tranzit_doc_id = :P0")
                               .arg(GetAgreementTableByType(FOrderTypeID)),
                           {FTranzitDocID}, {ftInteger});
        if (!row->Eof()) {
            agreementFileId = row->FBNIsNull(QStringLiteral("file_id")) ? -1 : row->FBNI(QStringLiteral("file_id"));
            agreementCode = row->FBNS(QStringLiteral("agrement_code")).trimmed();
        }
    }
    FTransFiles.clear();
    {
        // The surrounding block releases this query before the updates in the next loop run.
        const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
            QStringLiteral("select td.tranzit_doc_id, tfd.file_id, tfd.sendfilename, tfd.ident_code, f.file_name, "
                           "f.file_type from tranzit_docs as td, tranzit_files_dtl as tfd, files as f "
                           "where td.tranzit_doc_id = tfd.tranzit_doc_id and td.doc_id = :P0 "
                           "and tfd.file_id = f.file_id and td.is_current = 'Y' order by tfd.file_id"),
            {FDocID}, {ftInteger});
        for (; !rows->Eof(); rows->Next()) {
            TTransFileRec file;
            file.FileId = rows->FBNI(QStringLiteral("file_id"));
            file.FileType = rows->FBNS(QStringLiteral("file_type")).trimmed();
            file.SendFileName = rows->FBNS(QStringLiteral("sendfilename")).trimmed();
            file.FileName = rows->FBNS(QStringLiteral("file_name"));
            // The order of the tests matters. If the agreement's text is file 7 with code A1, file
            // 7 gets A1 even when its type is TRZT_WRD. Another TRZT_WRD file gets the code of its
            // own detail row, and the rest get the order type.
            if (agreement && file.FileId == agreementFileId)
                file.IdentCode = agreementCode;
            else if (file.FileType == kTrztWrd)
                file.IdentCode = rows->FBNS(QStringLiteral("ident_code")).trimmed();
            else
                file.IdentCode = FOrderTypeID;
            FTransFiles.append(file);
        }
    }
    for (TTransFileRec& file : FTransFiles) {
        // A name is generated only where none is stored and is then written back, so later loads
        // and the covering letter use the same one.
        if (file.SendFileName.isEmpty())
            file.SendFileName =
                TTypedFileNameProvider::GetNextFileName(kTrzt, QStringLiteral("W"), QString(), QStringLiteral("00"));
        // Both ids are in the condition, so the name this file has in another version stays as it
        // is.
        ExecParamSQL(QStringLiteral("update tranzit_files_dtl set sendfilename = :P0 where file_id = :P1 "
                                    "and tranzit_doc_id = :P2"),
                     {file.SendFileName, file.FileId, FTranzitDocID}, {ftString, ftInteger, ftInteger});
        if (lines)
            lines->append({file.SendFileName, file.FileId});
    }
}

// A file is listed only if it is linked to the document as TRNZT_FILE and also has a detail row in
// the current version. Send names are taken as stored: unlike the general list, none is generated
// here.
void TTranzitProcessor::LoadUntypedFileList(TTranzitFileLines* lines)
{
    CurrentTranzitDocId(QStringLiteral("select tranzit_doc_id from tranzit_docs where doc_id = :P0 and is_current = 'Y'"));
    FTransFiles.clear();
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select f.file_id, f.file_name, f.file_type, tfd.sendfilename from files as f, doc_file as df, "
                       "tranzit_files_dtl as tfd where df.doc_id = :P0 and df.file_id = f.file_id "
                       "and df.file_id = tfd.file_id and df.relation_type = 'TRNZT_FILE' "
                       "and tfd.tranzit_doc_id = :P1 order by f.file_id"),
        {FDocID, FTranzitDocID}, {ftInteger, ftInteger});
    for (; !rows->Eof(); rows->Next()) {
        TTransFileRec file;
        file.FileId = rows->FBNI(QStringLiteral("file_id"));
        file.FileType = rows->FBNS(QStringLiteral("file_type")).trimmed();
        file.SendFileName = rows->FBNS(QStringLiteral("sendfilename")).trimmed();
        file.FileName = rows->FBNS(QStringLiteral("file_name"));
        FTransFiles.append(file);
        if (lines)
            lines->append({file.SendFileName, file.FileId});
    }
}

// ---------------------------------------------------------------------------
// signing

void TTranzitProcessor::SignTranzitDoc()
{
    // The first matching branch wins, so an agreement for which HasFATCAFile holds is signed
    // through its document files, not as an agreement. Type 4RESTR08 enters here by its own test
    // only with a matching file; otherwise the later tests decide.
    if (IsStandardTranzitType(FOrderTypeID) || HasFKExtractFile(FDocID)
        || (FOrderTypeID == QLatin1String("4RESTR08") && HasRestr08File(FDocID)) || HasFATCAFile(FDocID))
        SignDocumentFiles();
    else if (IsAgreementType(FOrderTypeID))
        SignAgreement();
    else if (IsOrderTypeInCategories({QStringLiteral("POG"), QStringLiteral("RPO"), QStringLiteral("RDC"),
                                      QStringLiteral("SVB")},
                                     FOrderTypeID)
             || IsDLExtractType(FOrderTypeID) || IsFKExtractType(FOrderTypeID) || IsISOTranzitNotifyType(FOrderTypeID)
             || IsBankEditionOrderType(FOrderTypeID))
        SignRegistrarDocument();
    // Any other type travels as its files are: nothing to sign.
}

void TTranzitProcessor::SignDocumentFiles()
{
    // The ids are collected first so that the query over files is released before the loop starts
    // updating those same rows.
    std::vector<int> files;
    {
        const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
            QStringLiteral("select f.file_id from files f, doc_file df where df.file_id = f.file_id "
                           "and df.relation_type = 'TRNZT_FILE' and df.doc_id = :P0 order by f.file_id"),
            {FDocID}, {ftInteger});
        for (; !rows->Eof(); rows->Next())
            files.push_back(rows->FBNI(QStringLiteral("file_id")));
    }
    for (const int fileId : files) {
        // A signature already stored is kept: the new one joins it.
        SignStoredFile(fileId, true);
        // Comes after the signing, so a file whose signing throws isn't entered for the version.
        AddTranzitFileDetail(FTranzitDocID, fileId, QString());
    }
}

void TTranzitProcessor::SignAgreement()
{
    WithFinally([this] { SignAgreementSteps(); },
                // Every file of the version gets its send name, also after a failed step.
                [this] { LoadGeneralFileList(nullptr); });
}

void TTranzitProcessor::SignAgreementSteps()
{
    const QString table = GetAgreementTableByType(FOrderTypeID);
    const std::unique_ptr<TKVBQuery> row = OpenParamQuery(
        QStringLiteral("select tdas.*, d.doc_date, d.doc_num from %1 as tdas, documents as d, tranzit_docs as td "
                       "where td.tranzit_doc_id = tdas.tranzit_doc_id and td.doc_id = d.doc_id and d.doc_id = :P0 "
                       "and td.is_current = 'Y'")
            .arg(table),
        {FDocID}, {ftInteger});
    if (row->Eof())
        throw ETranzitProcessorError(QStringLiteral("Не найдены данные в таблице %1 по Doc_ID = %2").arg(table).arg(FDocID));
    // A column that this agreement table doesn't have counts as "no"; FindField is asked first so
    // that FBNS isn't called for it.
    const auto flag = [&](const char* name) {
        return row->FindField(QLatin1String(name)) && row->FBNS(QLatin1String(name)).trimmed() == QLatin1String("Y");
    };
    const bool agreed = flag("agreed");

    // The text is signed only if there is one and it is to be sent along. Before agreement the
    // stored signature is dropped, so signing repeatedly leaves one signature; once agreed is Y it
    // is kept and the new one joins it.
    if (!row->FBNIsNull(QStringLiteral("file_id")) && flag("send_text_with_doc")) {
        const int textId = row->FBNI(QStringLiteral("file_id"));
        // Until the agreement is agreed its first party signs the text afresh.
        SignStoredFile(textId, true, !agreed);
        AddTranzitFileDetail(FTranzitDocID, textId, QString());
    }
    if (agreed) {
        // TRZT_PRM is the type under which SignGeneratedXml stores its XML, so the offer made in
        // the branch below is found here once the agreement is agreed. With several such files the
        // lowest id is taken.
        const QVariant offer = GetParamValue(
            QStringLiteral("select f.file_id from files f, tranzit_files_dtl tfd where f.file_id = tfd.file_id "
                           "and f.file_type = 'TRZT_PRM' and tfd.tranzit_doc_id = :P0 order by f.file_id limit 1"),
            {FTranzitDocID}, {ftInteger});
        if (offer.isNull())
            throw ETranzitProcessorError(
                QStringLiteral("Не найдена акцептованная оферта\rTranzit_Doc_ID = %1").arg(FTranzitDocID));
        // The accepting party's signature joins the offeror's.
        SignStoredFile(offer.toInt(), true);
    } else {
        SignGeneratedXml(QStringLiteral("SELL_AGR.XML"), QString());
    }
}

void TTranzitProcessor::SignRegistrarDocument()
{
    // SignGeneratedXml registers its files under this key and the closing step deletes by it, so
    // both must get the same value.
    const QString garbageKey = QStringLiteral("TRZT_SIGN");
    WithFinally(
        [&] {
            LoadGeneralFileList(nullptr);
            bool hasMain = false;
            for (const TTransFileRec& file : FTransFiles) {
                // With FLeaveSignature false the stored signature isn't written out beside the
                // copy, so the new one replaces it instead of joining it.
                SignStoredFile(file.FileId, FLeaveSignature);
                hasMain = hasMain || file.FileType == kTrztPrm;
            }
            // A document loaded from a file has its main XML already; one made
            // here is written out to be signed.
            if (!hasMain)
                SignGeneratedXml(IsFKExtractType(FOrderTypeID) ? GetFKExtractDocName(FTranzitDocID)
                                                               : QStringLiteral("DOC.XML"),
                                 garbageKey);
        },
        [&] { DeleteGarbageFiles(garbageKey); });
}

void TTranzitProcessor::SignGeneratedXml(const QString& name, const QString& garbageKey)
{
    // A folder of the document's own: the stored name is the plain name, and
    // two documents signed at once must not meet in one file.
    const QString folder = StoreTempDir() + QStringLiteral("TRZT_SIGN_%1/").arg(FDocID);
    ForceFolder(folder);
    const QString file = StoredFileTarget(folder, name);
    // The files go first because rmdir removes only an empty folder; if something else lies in it,
    // the folder stays.
    const auto cleanUp = [&] {
        RemoveWithSignature(file);
        QDir().rmdir(folder);
    };
    // Registration comes before the files are written, so a failure halfway still leaves them on
    // the list. SignAgreementSteps passes no key and relies on cleanUp alone.
    if (!garbageKey.isEmpty()) {
        AddGarbageFile(file, garbageKey);
        AddGarbageFile(SignFileName(file), garbageKey);
        AddGarbageFile(ExistingSignFileName(file), garbageKey);
    }
    WithFinally(
        [&] {
            DeleteFileSafe(file);
            // The text is written anew: a signature left beside an earlier one
            // signs other content, so it never joins the new signature.
            RemoveSignature(file);
            DocumentWriter().DocToXMLFile(FDocID, file, false, QStringLiteral("XML"));
            SignWorkFile(file);
            // The XML is stored only once it is signed. After a failed signing there is no new
            // TRZT_PRM file, so the next attempt of SignRegistrarDocument finds no main XML and
            // generates it again.
            const int fileId = AddToFiles(file, kTrztPrm, true, true);
            AddTranzitFileDetail(FTranzitDocID, fileId, QString());
        },
        cleanUp);
}

// ---------------------------------------------------------------------------
// retrieving

void TTranzitProcessor::Retrieve()
{
    // The file types and ident codes loaded here decide below what happens to each file, so the
    // list must be complete before the first delete.
    LoadFileList(nullptr);
    // A generated main XML exists only for a kind with a body of its own.
    const bool hasBody = !GetDocBodyTable(FDocID).trimmed().isEmpty();
    const bool hasShareholders =
        GetParamValue(QStringLiteral("select count(*) cnt from ol_shareholders sh inner join ol_register_list rl "
                                     "on (sh.ol_register_id = rl.ol_register_id) where rl.doc_id = :P0"),
                      {FDocID}, {ftInteger})
            .toInt()
        > 0;
    for (const TTransFileRec& file : FTransFiles) {
        // A main XML is kept if the kind has no body table to make it from again, or if it is
        // 4RESTR08 without shareholders. With a body table and shareholders, the same 4RESTR08
        // file counts as made at signing. A TRZT_WRD file is kept only with ident code 1200.
        const bool kept = (file.FileType == kTrztPrm
                           && (!hasBody || (file.IdentCode == QLatin1String("4RESTR08") && !hasShareholders)))
                          || (file.FileType == kTrztWrd && file.IdentCode == QLatin1String("1200"));
        const bool madeAtSigning = !kept;
        if (madeAtSigning)
            ExecParamSQL(QStringLiteral("delete from tranzit_files_dtl where file_id = :P0"), {file.FileId},
                         {ftInteger});
        const QString& code = file.IdentCode;
        // Three outcomes follow. A kept file loses just its signature. A file with no ident code,
        // or with 1132, 1133 or 1134, loses its signature and its detail row but stays stored and
        // linked, so SignDocumentFiles can enter it again. Any other file is deleted.
        if (code.isEmpty() || code == QLatin1String("1132") || code == QLatin1String("1133")
            || code == QLatin1String("1134") || !madeAtSigning) {
            ExecParamSQL(QStringLiteral("update files_arh set file_sign = null where file_id = :P0"), {file.FileId},
                         {ftInteger});
            ExecParamSQL(QStringLiteral("update files set file_sign = null where file_id = :P0"), {file.FileId},
                         {ftInteger});
        } else {
            // Link and archive rows go before the row in files, so a delete that fails midway
            // leaves no link to a file already gone.
            ExecParamSQL(QStringLiteral("delete from doc_file where file_id = :P0"), {file.FileId}, {ftInteger});
            ExecParamSQL(QStringLiteral("delete from files_arh where file_id = :P0"), {file.FileId}, {ftInteger});
            ExecParamSQL(QStringLiteral("delete from files where file_id = :P0"), {file.FileId}, {ftInteger});
        }
    }
}

// ---------------------------------------------------------------------------
// restoring and sealing

TTranzitFileLines TTranzitProcessor::RestoreTranzitFiles(const QString& folder)
{
    TTranzitFileLines lines;
    LoadFileList(&lines);
    // A closed envelope without the recipient's keys fails before anything is written.
    const QString keys = FClosedEnvelope ? RecipientKeys() : QString();
    // "out" and "out/" both become "out/".
    const QString target = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    ForceFolder(target);
    for (int i = 0; i < FTransFiles.size(); ++i) {
        TTransFileRec& file = FTransFiles[i];
        // A send name is stored data: it may not lead outside the package folder.
        const QString path = StoredFileTarget(target, file.SendFileName);
        // The signature is written beside the file, where Seal needs it for attaching.
        SaveStoredFile(file.FileId, path, true, true);
        file.RestoredPath = path;
        // Relies on LoadFileList having added exactly one line per file, in the same order.
        lines[i].Path = path;
    }
    // Runs after all files are written and works through the paths just set in lines.
    if (FClosedEnvelope)
        Seal(lines, keys);
    return lines;
}

// Never returns an empty string: missing keys throw, so Seal always has something to encrypt for.
QString TTranzitProcessor::RecipientKeys() const
{
    const QString keys = GetTranzitContragentCertNames(FRecipientCode);
    if (keys.isEmpty())
        throw EInfoException(
            QStringLiteral("Не определены ключи для шифрования \"закрытого пакета\" для депонента %1").arg(FRecipientCode));
    return keys;
}

void TTranzitProcessor::Seal(const TTranzitFileLines& lines, const QString& keys)
{
    // Without a parameter store LDAP is not used.
    const bool useLdap = ParamStore() && ParamStore()->GetPBNB(QStringLiteral("use_ldap"));
    for (const TTranzitFileLine& line : lines) {
        const QString& file = line.Path;
        // The signature is first put into the file itself, and only then is the loose one removed.
        // Left there, it would meet the signature made at the end, which covers other content.
        Crypto().AttachSign(file);
        RemoveSignature(file);
        QString encrypted = QFileInfo(file).path() + QLatin1Char('/') + QFileInfo(file).completeBaseName()
                            + QStringLiteral(".CRY");
        // Looks for a free name: for W01.XML it tries W01.CRY, then W01_1.CRY, W01_2.CRY and so
        // on. A package file itself called W01.CRY is encrypted to W01_1.CRY, so input and output
        // always differ.
        for (int n = 1; QFileInfo::exists(encrypted); ++n)
            encrypted = QFileInfo(file).path() + QLatin1Char('/') + QFileInfo(file).completeBaseName()
                        + QStringLiteral("_%1.CRY").arg(n);
        Crypto().EncryptFileForKeys(keys, file, encrypted, useLdap);
        // QFile::copy doesn't overwrite, so the plain file is removed to let the encrypted one
        // take its name. The path in lines therefore stays valid but now holds encrypted content.
        QFile::remove(file);
        if (!QFile::copy(encrypted, file))
            throw Exception(QStringLiteral("Не удалось скопировать файл «%1» в «%2»").arg(encrypted, file));
        QFile::remove(encrypted);
        // This detached signature covers the encrypted content; the one attached earlier travels
        // inside it and covers the plain file.
        Crypto().SignFile(file, false);
    }
}
