/*
 * Turns repository documents into XML messages, reads messages back into the database and copies
 * documents with their scanned files. Writing builds the header from the document's row, lets the
 * kind's UnloadBody append its sections, then drops empty elements and saves. Both ways of reading
 * set FXMLDoc and end in ReadDocument, which runs the kind's LoadBody and the renaming of the
 * scans in one transaction. Reading does not store the header: SaveRpzHeader is a separate static
 * step with its own document id. Copying hands table rows to TrpzDocCopier and passes the files
 * through a temporary folder.
 */
#include "unloaders/repository/RpzDocumentUnloader.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "documents/files/StoredFiles.h"
#include "unloaders/XMLNodeFieldUpdater.h"
#include "unloaders/repository/RpzDocCopier.h"
#include "xml/GarbageFileList.h"
#include "xml/XMLDocHelper.h"
#include "xml/XPathSelect.h"
#include "xml/XmlNames.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <memory>

namespace {

// Relation and file type together mark a scanned copy; the queries that look up, rename and copy
// scans all test both.
const QString kRpzFileRelation = QStringLiteral("REPOZIT_FILE");
const QString kRpzScanFileType = QStringLiteral("RPZT_SCN");
// Used when writing only. The XPath expressions in RpzrIdNode and SaveRpzHeader spell the same
// value out, so a change here must be made there as well.
const QString kRpzrIdType = QStringLiteral("RPZR");

// Lets go of the converter's XML document when the call ends, however it ends.
struct TRpzXMLDocRelease
{
    TCustomDocUnloader& unloader;
    ~TRpzXMLDocRelease() { unloader.FreeXMLDoc(); }
};

// Deletes the temporary copies of a call and their folder when it ends,
// however it ends.
struct TRpzTempCopies
{
    QString folder;
    QStringList paths;
    ~TRpzTempCopies()
    {
        // The files go first because rmdir removes only an empty folder.
        for (const QString& path : paths)
            DeleteFileSafe(path);
        QDir().rmdir(folder);
    }
};

// Accepts a null context, so a caller can pass on the result of an earlier search that found
// nothing.
xmlNodePtr RpzFirstSelected(xmlNodePtr context, const QString& expression)
{
    if (!context)
        return nullptr;
    const std::vector<xmlNodePtr> nodes = SelectNodes(context, expression);
    return nodes.empty() ? nullptr : nodes.front();
}

// Null becomes an invalid QDate, which AppendDate takes as "no element"; a time of day is dropped.
QDate RpzDateOf(const QVariant& value)
{
    return value.isNull() ? QDate() : value.toDateTime().date();
}

} // namespace

TrpzDocumentUnloader::TrpzDocumentUnloader(const TUnloaderRegistration& registration)
    : TCustomDocUnloader(registration)
{
    // UnloadToFile writes this value as the header's Version element.
    FVersion = QStringLiteral("1.0");
    FVersionInRootAttr = false;
}

TrpzDocumentUnloader::~TrpzDocumentUnloader() = default;

QString TrpzDocumentUnloader::ScanFileNamePath()
{
    // The path is relative to the root, and its unions cover the section names of the different
    // message kinds, for example repo_general/general_info/dealFileName.
    return QStringLiteral("(ma_general | MA)/ma_info/maFileName | (repo_general | repo_mod | swapcurrency_general | "
                          "swapcurrency_mod | REPO | SWAPCURRENCY)/general_info/dealFileName");
}

// --- writing ---

void TrpzDocumentUnloader::UnloadToFile(int docId, const QString& fileName, bool forPrint)
{
    TCustomDocUnloader::UnloadToFile(docId, fileName, forPrint);
    // Declared before the document is created, so an exception in any later step still releases
    // it.
    const TRpzXMLDocRelease release{*this};
    CreateXMLDoc();
    FXMLDoc->PrepareBlank(FDocType, true, false);
    const xmlNodePtr root = FXMLDoc->Root();
    {
        // The left join lets a document without a repozit_docs row through with empty header
        // values; only a missing documents row raises the error below. The enclosing block closes
        // the query before the body is written.
        const std::unique_ptr<TKVBQuery> row = OpenParamQuery(
            QStringLiteral("select r.msgAction, r.msgSender, r.originator, r.msgReceiver, r.ref_doc_num, "
                           "r.ref_doc_date, r.ref_msg_action, d.doc_num, d.doc_date "
                           "from documents d left join repozit_docs r on r.doc_id = d.doc_id where d.doc_id = :P0"),
            {FDocId}, {ftInteger});
        if (row->Eof())
            throw Exception(QStringLiteral("Документ (doc_id = %1) не найден").arg(FDocId));
        const xmlNodePtr header = AppendText(root, QStringLiteral("header"), QString());
        AppendText(header, QStringLiteral("Version"), FVersion);
        AppendDate(header, QStringLiteral("msgDate"), row->FieldByName(QStringLiteral("doc_date")).Value());
        AppendText(header, QStringLiteral("msgAction"), row->FBNS(QStringLiteral("msgAction")));
        AppendPartyId(AppendText(header, QStringLiteral("msgSender"), QString()), row->FBNS(QStringLiteral("msgSender")));
        AppendPartyId(AppendText(header, QStringLiteral("msgReceiver"), QString()),
                      row->FBNS(QStringLiteral("msgReceiver")));
        const QString originator = row->FBNS(QStringLiteral("originator"));
        // The test is needed because AppendPartyId writes id_type even for an empty code. That
        // text would keep the element from counting as empty, and a message without an originator
        // would still carry one.
        if (!originator.isEmpty())
            AppendPartyId(AppendText(header, QStringLiteral("originator"), QString()), originator);
        AppendText(header, QStringLiteral("msgId"), row->FBNS(QStringLiteral("doc_num")));
        const xmlNodePtr ref = AppendText(header, QStringLiteral("ref_dtls"), QString());
        AppendText(ref, QStringLiteral("ref_doc_num"), row->FBNS(QStringLiteral("ref_doc_num")));
        AppendDate(ref, QStringLiteral("ref_doc_date"), row->FieldByName(QStringLiteral("ref_doc_date")).Value());
        AppendText(ref, QStringLiteral("ref_msg_action"), row->FBNS(QStringLiteral("ref_msg_action")));
    }
    UnloadBody();
    // Must follow the body and precede saving: AppendText leaves an element behind for an empty
    // value and relies on this step to remove it.
    FXMLDoc->RemoveEmptyNodes();
    FXMLDoc->SaveToFile(fileName, true);
}

xmlNodePtr TrpzDocumentUnloader::AppendText(xmlNodePtr parent, const QString& name, const QString& text)
{
    // The element is returned in both cases, so the same call also creates containers such as
    // header and ref_dtls.
    return text.isEmpty() ? FXMLDoc->AppendChild(parent, name) : FXMLDoc->AppendChild(parent, name, text);
}

void TrpzDocumentUnloader::AppendDate(xmlNodePtr parent, const QString& name, const QVariant& date)
{
    const QDate day = RpzDateOf(date);
    // Unlike AppendText, a missing value creates no element at all.
    if (day.isValid())
        FXMLDoc->SetISODate(FXMLDoc->AppendChild(parent, name), day);
}

QString TrpzDocumentUnloader::GetClientName(const QString& code)
{
    if (code.isEmpty())
        return QString();
    return GetParamValue(QStringLiteral("select short_name from v_repozit_client where code = :P0 limit 1"), {code}).toString();
}

void TrpzDocumentUnloader::AppendPartyId(xmlNodePtr partyNode, const QString& code)
{
    // The code goes into id_2/id with its type beside it, the form RpzrIdNode looks for when
    // reading.
    const xmlNodePtr id = AppendText(partyNode, QStringLiteral("id_2"), QString());
    AppendText(id, QStringLiteral("id"), code);
    AppendText(id, QStringLiteral("id_type"), kRpzrIdType);
    AppendText(partyNode, QStringLiteral("name"), GetClientName(code));
}

QString TrpzDocumentUnloader::ScanFileName() const
{
    // Ordering by file_id makes the choice repeatable: of several scans, the one with the lowest
    // id gives the name.
    return GetParamValue(QStringLiteral("select f.file_name from doc_file df join files f on f.file_id = df.file_id "
                                        "where df.doc_id = :P0 and df.relation_type = :P1 and f.file_type = :P2 "
                                        "order by f.file_id limit 1"),
                         {FDocId, kRpzFileRelation, kRpzScanFileType}, {ftInteger, ftString, ftString})
        .toString();
}

QString TrpzDocumentUnloader::DocWhere() const
{
    // The id is an integer member, so it can be placed in the text directly instead of being
    // bound.
    return QStringLiteral("where doc_id = %1").arg(FDocId);
}

// --- reading ---

xmlNodePtr TrpzDocumentUnloader::RpzrIdNode(xmlNodePtr partyNode)
{
    // A party may carry several id_2 elements with ids of other types; the condition picks the id
    // by its type, not by its position.
    return RpzFirstSelected(partyNode, QStringLiteral("id_2[id_type = \"RPZR\"]/id"));
}

void TrpzDocumentUnloader::LoadFromFile(const QString& fileName, int docId, int tranzitDocId)
{
    TCustomDocUnloader::LoadFromFile(fileName, docId, tranzitDocId);
    const TRpzXMLDocRelease release{*this};
    CreateXMLDoc();
    // A file that does not parse is refused before a row is written.
    FXMLDoc->LoadFromFile(fileName, true);
    // Checked before ReadDocument opens the transaction, so a file without a root touches no row.
    if (!FXMLDoc->Root())
        throw Exception(QStringLiteral("Файл %1 не содержит XML документа").arg(fileName));
    ReadDocument();
}

void TrpzDocumentUnloader::LoadFromXMLDoc(TXMLDocHelper& xmlDoc, int docId)
{
    // The base LoadFromFile is not called on this path, so both ids are set here; zeroing the
    // transit id keeps one from an earlier call from being taken up.
    FDocId = docId;
    FTranzitDocId = 0;
    const TRpzXMLDocRelease release{*this};
    // The converter works on the caller's document directly, so that document must stay alive
    // until this call returns.
    FXMLDoc = &xmlDoc;
    if (!FXMLDoc->Root())
        throw Exception(QStringLiteral("Сообщение репозитария не содержит XML документа"));
    ReadDocument();
}

void TrpzDocumentUnloader::ReadDocument()
{
    // The body and the scan's name stand or fall together: if UpdateScanFileName refuses the name,
    // the rows LoadBody has written are rolled back too. The exception is passed on, so the caller
    // learns of the failure.
    TZeltTransaction& transaction = ThreadTransaction();
    transaction.BeginTransaction();
    try {
        LoadBody();
        UpdateScanFileName();
        transaction.CommitTransaction();
    } catch (...) {
        transaction.RollbackTransaction();
        throw;
    }
}

void TrpzDocumentUnloader::UpdateScanFileName()
{
    const xmlNodePtr node = RpzFirstSelected(FXMLDoc->Root(), ScanFileNamePath());
    if (!node)
        return;
    const QString name = NodeText(node);
    // The name becomes a file's name on disk when the document's files are
    // written out: a folder part is refused before anything is changed.
    StoredFileTarget(QDir::tempPath(), name);
    // All scans linked to the document get the same name, so a document with two scans ends up
    // with two files of one name; CopyBody has to cope with that.
    ExecParamSQL(QStringLiteral("update files set file_name = :P0 where file_type = :P1 and file_id in "
                                "(select file_id from doc_file where doc_id = :P2 and relation_type = :P3)"),
                 {name, kRpzScanFileType, FDocId, kRpzFileRelation}, {ftString, ftString, ftInteger, ftString});
}

void TrpzDocumentUnloader::SaveRpzHeader(TXMLDocHelper& xmlDoc, int docId, bool updateDocument)
{
    const xmlNodePtr root = xmlDoc.Root();
    const xmlNodePtr header = RpzFirstSelected(root, QStringLiteral("header"));
    if (!header)
        return;
    // The method is static and has no FDocId, so it builds its condition from the argument instead
    // of calling DocWhere.
    const QString where = QStringLiteral("where doc_id = %1").arg(docId);
    if (updateDocument) {
        // Number and date belong to the documents table, so they need an updater of their own;
        // without updateDocument that row is left alone.
        TDBUpdater document(xmlDoc, where, QStringLiteral("documents"), header);
        document.AddNodeField(QStringLiteral("msgId"), QStringLiteral("doc_num"), 35, nvkString);
        document.AddNodeField(QStringLiteral("msgDate"), QStringLiteral("doc_date"), 0, nvkDate);
        document.Execute();
    }
    TDBUpdater rpz(xmlDoc, where, QStringLiteral("repozit_docs"), header);
    rpz.AddNodeField(QStringLiteral("msgAction"), QStringLiteral("msgAction"), 4, nvkString);
    // Each name serves both as the element below header and as the column of repozit_docs, so the
    // two must stay equal. A party without an RPZR id adds no value for its column.
    for (const QString& party : {QStringLiteral("msgSender"), QStringLiteral("msgReceiver"), QStringLiteral("originator")}) {
        // the node's text is written even when it is empty
        if (const xmlNodePtr id = RpzFirstSelected(root, QStringLiteral("header/%1/id_2[id_type = \"RPZR\"]/id").arg(party)))
            rpz.AddValue(NodeText(id), party, 12, nvkString);
    }
    rpz.AddNodeField(QStringLiteral("ref_dtls/ref_doc_num"), QStringLiteral("ref_doc_num"), 35, nvkString);
    rpz.AddNodeField(QStringLiteral("ref_dtls/ref_doc_date"), QStringLiteral("ref_doc_date"), 0, nvkDate);
    rpz.AddNodeField(QStringLiteral("ref_dtls/ref_msg_action"), QStringLiteral("ref_msg_action"), 4, nvkString);
    // The general section's name depends on the message kind, so the union tries each section that
    // can hold maId.
    const xmlNodePtr maId = RpzFirstSelected(root, QStringLiteral("(ma_general | repo_general | repo_mod | "
                                                               "swapcurrency_general | swapcurrency_mod | "
                                                               "deal_statement | contract_info_list)/maId"));
    rpz.AddNodeValue(maId, QStringLiteral("ma_id"), 35, nvkString);
    // The registration id is the deal's UTI where the message has one, otherwise the maId. A
    // repo_general with maId M and dealUTI U stores ma_id M and reg_id U; a ma_general with maId M
    // stores M in both. The choice tests whether the element exists, not its text, so an empty
    // dealUTI does not fall back to maId.
    xmlNodePtr regId = RpzFirstSelected(root, QStringLiteral("((repo_general | repo_mod | swapcurrency_general | "
                                                          "swapcurrency_mod | deal_statement)/dealUTI) | "
                                                          "(contract_info_list/dealsUTI)"));
    rpz.AddNodeValue(regId ? regId : maId, QStringLiteral("reg_id"), 35, nvkString);
    rpz.Execute();
}

// --- copying ---

void TrpzDocumentUnloader::CopyPersons(int sourceId, int destinationId)
{
    TrpzDocCopier::Instance().CopyTable(QStringLiteral("rpz_persons"), sourceId, destinationId);
}

void TrpzDocumentUnloader::CopyBody(int sourceId, int destinationId)
{
    // This inserts a new header row for the destination; it does not update an existing one.
    TrpzDocCopier::Instance().CopyTable(QStringLiteral("repozit_docs"), sourceId, destinationId);
    // The scans are listed first, so the query is closed before any file is saved or added.
    QList<std::pair<int, QString>> scans;
    {
        const std::unique_ptr<TKVBQuery> files = OpenParamQuery(
            QStringLiteral("select f.file_id, f.file_name from doc_file df join files f on f.file_id = df.file_id "
                           "where df.doc_id = :P0 and df.relation_type = :P1 and f.file_type = :P2 order by f.file_id"),
            {sourceId, kRpzFileRelation, kRpzScanFileType}, {ftInteger, ftString, ftString});
        for (files->First(); !files->Eof(); files->Next())
            scans << std::make_pair(files->FBNI(QStringLiteral("file_id")), files->FBNS(QStringLiteral("file_name")));
    }
    // Without scans the copy is complete here, and no temporary folder is made.
    if (scans.isEmpty())
        return;
    // Each copy goes through a folder of the call's own, so that two calls
    // copying files of one name never meet; it is gone however the call ends.
    const QString folder = StoreTempDir() + QStringLiteral("RPZT_COPY-%1-%2/").arg(destinationId).arg(QDateTime::currentMSecsSinceEpoch());
    // Set up before the folder exists, so a failure at any later point still runs the clean-up.
    TRpzTempCopies copies{folder, {}};
    QDir().mkpath(folder);
    for (const auto& [fileId, fileName] : scans) {
        const QString path = StoredFileTarget(folder, fileName);
        // Scans of one document can share a name, so the file of an earlier pass may still be
        // here; it is removed before the next content is written to the same path.
        if (QFile::exists(path))
            DeleteFileSafe(path);
        // Recorded before saving, so a file left half written by a failure is deleted as well.
        copies.paths << path;
        SaveStoredFile(fileId, path, true, false);
        // The copy gets a files row of its own instead of a link to the source's file.
        // UpdateScanFileName renames through those rows, so a shared one would rename the source's
        // scan along with the copy's.
        const int newFileId = AddToFiles(path, kRpzScanFileType, false, true);
        ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (:P0, :P1, :P2)"),
                     {destinationId, newFileId, kRpzFileRelation}, {ftInteger, ftInteger, ftString});
    }
}
