/*
 * Imports a transit package, steered by its covering letter. ImportDoc resets the state, sets a
 * savepoint and calls ImportPackage, which tests the letter and branches on its STATE. For a
 * document, PrepareDocument settles FDocId, the new tranzit_docs row gives FTrztDocId, and files,
 * agreement and checks follow, gathering findings in FErrors. Results are written into the loaded
 * letter, which PrepareReceipt finally saves as the answer, so it has to come after them.
 * FailImport rolls back to the savepoint, journals the failure and normally unwinds by
 * ETranzitAbort.
 */
#include "import/TranzitImporter.h"

#include "import/TranzitChecks.h"

#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/files/FileUtils.h"
#include "core/settings/ParamStores.h"
#include "documents/files/StoredFiles.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/lookups/XmlDocLookups.h"
#include "documents/rows/ChangeLog.h"
#include "documents/rows/DocumentRows.h"
#include "documents/transit/TranzitUtils.h"
#include "exchange/receivers/DocReceivers.h"
#include "xml/XMLDocHelper.h"
#include "xml/XMLFileUtils.h"
#include "xml/XmlNames.h"
#include "xml/LoadExceptions.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QFile>
#include <QFileInfo>

namespace {

// Ends an import quietly once its failure is journaled.
class ETranzitAbort : public Exception
{
public:
    // The message is empty because FailImport has logged the real one before throwing;
    // ImportPackage catches this type and does nothing more.
    ETranzitAbort() : Exception(QString()) {}
};

// The same name has to be used to set, release and roll back the savepoint.
const char kSavepoint[] = "tranzit_import";

// A statement of transaction control on the thread's connection (it cannot be
// prepared); a failure raises when it must not fail, else answers False.
bool RunOnConnection(const QString& statement, bool mustSucceed)
{
    // Runs on the thread's own connection, since a savepoint acts only within the transaction of
    // the connection it is set on.
    QSqlQuery query(ThreadDU().prior());
    if (query.exec(statement))
        return true;
    if (mustSucceed)
        throw Exception(query.lastError().text() + QStringLiteral("\r") + statement);
    return false;
}

// Letter types the workstation never takes.
const char* const kRefusedAlways[] = {"2ADMI200", "2ADMI400", "2ADMI020", "2SETR041", "2SETR004", "2SETR010",
                                      "2SETR001", "2SETR130", "2SETR013", "2SETR016", "2SETR160", "2SEEV383",
                                      "5RESTR57", "4RESTR58", "5RESTR59", "5RESTR60"};
// Letter types it does not take from the depository itself.
const char* const kRefusedFromDepository[] = {
    "2SEEV021", "2SEEV012", "2SEEV082", "2SEEV031", "2SEEV039", "2SEEV061", "2SEEV041", "2SEEV042", "2SEEV043",
    "2SEEV044", "2ADMI041", "2ADMI021", "2ADMI042", "2SEEV033", "2SEEV040", "2SEEV411", "2SEEV034", "2ND001",
    "2ND003",   "2ND002",   "2ND004",   "2ND005",   "2SEEV038", "2SEEV382", "2SEMT013", "2SEMT014"};

// The array length is deduced from the argument, so a list can grow without a count to maintain.
// The comparison is exact, including case.
template <size_t N>
bool Listed(const char* const (&codes)[N], const QString& code)
{
    for (const char* listed : codes)
        if (code == QLatin1String(listed))
            return true;
    return false;
}

// For these types a new version must keep the number and date of the document it belongs to;
// PrepareDocument refuses the package otherwise.
const char* const kSaleAgreements[] = {"2SELL4RU", "2SELL4CU", "2SELL_RU", "2SELL_CU", "2LISTRU"};

QString Name(const xmlNode* node)
{
    return NodeName(node);
}

// An invalid date becomes a null of date type, so that the column is left unknown.
QVariant DateOrNull_TranzitImporter(const QDateTime& value)
{
    return value.isValid() ? QVariant(value) : QVariant(QMetaType(QMetaType::QDateTime));
}

QVariant TextOrNull_TranzitImporter(const QString& value)
{
    return value.isEmpty() ? QVariant() : QVariant(value);
}

} // namespace

// ---------------------------------------------------------------------------

int FindPackageFile(const TFileList& Files, const QString& Name)
{
    // A name is one of the package's own files: nothing that climbs out of
    // the package folder or into another one is ever looked for.
    if (Name.isEmpty() || Name == QLatin1String(".") || Name == QLatin1String("..")
        || Name.contains(QLatin1Char('/')) || Name.contains(QLatin1Char('\\')))
        return -1;
    // Compares the last part of the path without regard to case and takes the first match; -1
    // means the package has no such file.
    for (int i = 0; i < Files.Count(); ++i)
        if (QFileInfo(Files[i]).fileName().compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TTranzitImporter::TTranzitImporter() = default;
TTranzitImporter::~TTranzitImporter() = default;

// The first file named WINF.XML decides: if its root is not COVERING_LETTER the answer is -1, and
// later files are not looked at.
int TTranzitImporter::FindCoverLetter(const TFileList& Files)
{
    for (int i = 0; i < Files.Count(); ++i) {
        if (QFileInfo(Files[i]).fileName().compare(QLatin1String("WINF.XML"), Qt::CaseInsensitive) != 0)
            continue;
        return XMLRootTagName(Files[i]).compare(QLatin1String("COVERING_LETTER"), Qt::CaseInsensitive) == 0 ? i
                                                                                                              : -1;
    }
    return -1;
}

bool TTranzitImporter::ItsMyDocs(TFileList& Files)
{
    return FindCoverLetter(Files) >= 0;
}

QString TTranzitImporter::ImportDir()
{
    return AddPathDelimiter(ParamStore()->GetPBNS(QStringLiteral("BadDocumentsDir")));
}

QString TTranzitImporter::GetDocTypeName()
{
    return QStringLiteral("Транзитный документ");
}

// Expects a package that ItsMyDocs has accepted, because FCoverLetterIndex is used as an index
// further on without another test. The state of the previous package is reset here, so nothing of
// it carries over into this one.
void TTranzitImporter::ImportDoc(TFileList& Files)
{
    TDocImporter::ImportDoc(Files);
    FPackageID = Files.PackageID;
    // Only the pointer is kept, so the caller's list has to live until the import ends.
    FFileList = &Files;
    FCoverLetterIndex = FindCoverLetter(Files);
    // The package's actions and its processed document refer to the covering letter's journal entry.
    if (Files.HasIDs(FCoverLetterIndex))
        FImpFileID = Files.GetImpFileID(FCoverLetterIndex);
    FFatalError = false;
    FAgreed = false;
    FDocId = -1;
    FTrztDocId = 0;
    // -1 stands for no earlier version; LoadAgreement looks for an acceptance only when this is
    // above zero.
    FPrevTrztDocId = -1;
    // What a failure must undo starts here; outside a transaction there is nothing to undo.
    FSavepoint = RunOnConnection(QStringLiteral("savepoint ") + QLatin1String(kSavepoint), false);
    ImportPackage();
    // Also reached after a failure that ImportPackage ended quietly: rolling back to a savepoint
    // does not remove it, so it can still be released. An exception that leaves ImportPackage
    // skips this line.
    if (FSavepoint)
        RunOnConnection(QStringLiteral("release savepoint ") + QLatin1String(kSavepoint), true);
}

// Taken from the first file of the package, so the list must not be empty.
QString TTranzitImporter::PackageFolder() const
{
    return AddPathDelimiter(QFileInfo((*FFileList)[0]).absolutePath());
}

// Does not return null: with abort set, FailImport throws.
_xmlNode* TTranzitImporter::MustGetNode(const QString& path)
{
    xmlNodePtr node = XML->NodeByName(XML->Root(), path);
    if (!node)
        FailImport(QStringLiteral("Не найден узел ") + path, QStringLiteral("XML"), true);
    return node;
}

QString TTranzitImporter::Sender()
{
    return XML->GetText(XML->Root(), QStringLiteral("ORIGINATOR/CONTRAGENT/CONTRAGENT_CODE"));
}

// The common way out for a package that cannot be taken. With abort it throws ETranzitAbort and
// does not return, so callers need no return after it; without abort the caller has to end the
// import itself. The rollback also makes the connection usable again when a failed statement had
// put the transaction into its error state.
void TTranzitImporter::FailImport(const QString& message, const QString& actionName, bool abort)
{
    // Nothing the import wrote before the failure stays; the journal keeps the failure.
    if (FSavepoint)
        RunOnConnection(QStringLiteral("rollback to savepoint ") + QLatin1String(kSavepoint), true);
    LogError(message);
    if (DocReceiver)
        DocReceiver->LogImportAction(FPackageID, true, actionName, false, message);
    MoveToImportDir(*FFileList, true);
    if (abort)
        throw ETranzitAbort();
}

// Loads the letter, tests root, TRANSIT, STATE and letter type in that order, and hands over to
// the branch for the state. XML lives just for this call and is released on every way out, quiet
// or by exception.
void TTranzitImporter::ImportPackage()
{
    FErrors = TRegistrarDocErrors();
    XML = std::make_unique<TXMLDocHelper>();
    XML->SetValidateOnParse(false);
    try {
        // The inner block gives a failed load its own message; the ETranzitAbort thrown from its
        // handler is caught by the handlers of the outer block.
        try {
            XML->LoadFromFile((*FFileList)[FCoverLetterIndex], true);
        } catch (const Exception& e) {
            FailImport(QStringLiteral("Не удалось прочитать XML ") + e.message(), QStringLiteral("XML"), true);
        }
        const xmlNodePtr root = XML->Root();
        if (!root)
            FailImport(QStringLiteral("Нарушен формат XML - нет корневого элемента COVERING_LETTER"),
                       QStringLiteral("XML"), true);
        if (Name(root) != QLatin1String("COVERING_LETTER"))
            FailImport(QStringLiteral("Нарушен формат XML - нет корня COVERING_LETTER"), QStringLiteral("XML"), true);
        if (XML->AttrText(root, QStringLiteral("TRANSIT")) != QLatin1String("YES"))
            FailImport(QStringLiteral("Не указан признак транзитного пакета (Атрибут TRANSIT)"), QStringLiteral("XML"),
                       true);
        const QString state = XML->AttrText(root, QStringLiteral("STATE"));
        if (state != QLatin1String("KVB_TO_RECIP") && state != QLatin1String("KVB_TO_ORIG")
            && state != QLatin1String("KVB_TO_RECIP_ERR") && state != QLatin1String("RECIP_TO_KVB"))
            FailImport(QStringLiteral("Неверно указано состояние транзитного пакета (Атрибут STATE)"),
                       QStringLiteral("XML"), true);
        FDocType = XML->GetText(root, QStringLiteral("SERVICE_MARKS/LETTER_TYPE"));
        // The second list counts only when the sender's code starts with "KVB" in any case:
        // 2SEMT013 is refused from such a sender and accepted from another, while 2SEEV383 is
        // refused from both.
        if (Listed(kRefusedAlways, FDocType)
            || (Listed(kRefusedFromDepository, FDocType) && Sender().startsWith(QLatin1String("KVB"), Qt::CaseInsensitive)))
            FailImport(QStringLiteral("Транзитное сообщение ") + FDocType
                           + QStringLiteral(" не загружено в ПО ТАЛВ, так как формат данного  сообщения не "
                                            "поддерживается в ПО ТАЛВ"),
                       QStringLiteral("XML"), true);
        // Of the four states admitted above, KVB_TO_RECIP_ERR is the one left for the last branch.
        if (state == QLatin1String("KVB_TO_ORIG") || state == QLatin1String("RECIP_TO_KVB"))
            ImportDeliveryReceipt();
        else if (state == QLatin1String("KVB_TO_RECIP"))
            ImportTranzitDoc();
        else
            LogDeliveryErrors();
    } catch (const ETranzitAbort&) {
    } catch (const EXMLMustGetValue& e) {
        // FailImport is called without abort because an ETranzitAbort thrown in this handler would
        // not be caught by the handler beside it and would leave the method. If FailImport itself
        // raises, the letter is released before that goes on.
        try {
            FailImport(e.message(), QStringLiteral("XML"), false);
        } catch (...) {
            XML.reset();
            throw;
        }
    } catch (...) {
        // Other failures are neither rolled back nor journaled here; they go up to the caller.
        XML.reset();
        throw;
    }
    XML.reset();
}

// Takes a received document from the letter to the receipt. The version row comes first because
// files, checks and agreement data refer to its id; the status is settled when the findings are
// complete, and the receipt is made after that.
void TTranzitImporter::ImportTranzitDoc()
{
    const xmlNodePtr root = XML->Root();
    const xmlNodePtr marks = MustGetNode(QStringLiteral("SERVICE_MARKS"));
    // Sets FDocId, which the file link and the insert below need, and takes the is_current mark
    // off an earlier version before the new one is inserted with it.
    PrepareDocument();
    AddDocFileLink(FDocId, FFileList->GetFileID(FCoverLetterIndex), QStringLiteral("CVR_L_IN"));

    const QString originator = XML->MustGetText(root, QStringLiteral("ORIGINATOR/CONTRAGENT/CONTRAGENT_CODE"));
    const QString recipient = XML->MustGetText(root, QStringLiteral("RECIPIENT/CONTRAGENT/CONTRAGENT_CODE"));
    const QDateTime kvbRecept = XML->MustGetDateTime(marks, QStringLiteral("KVB_RECEPT_TIME"));
    const QString kvbLetterId = XML->MustGetText(marks, QStringLiteral("KVB_LETTER_ID"));
    // An absent confirmation time is unknown, not the zero date.
    const QDateTime origConf = XML->GetDateTime(marks, QStringLiteral("ORIG_CONF_SEND_TIME"));
    QVariant mailAddress, mailType;
    if (const xmlNodePtr mail = XML->NodeByName(root, QStringLiteral("RECIPIENT/CONTRAGENT/MAIL"))) {
        mailAddress = NodeText(mail);
        // Mail_type has precedence, and TYPE is read when it is absent. EMAIL is then stored as
        // INT and OPENMAIL as OPM, another value as it stands, and an empty one as null.
        QString type = XML->AttrExists(mail, QStringLiteral("Mail_type")) ? XML->AttrText(mail, QStringLiteral("Mail_type"))
                                                                          : XML->AttrText(mail, QStringLiteral("TYPE"));
        if (type == QLatin1String("EMAIL"))
            type = QStringLiteral("INT");
        else if (type == QLatin1String("OPENMAIL"))
            type = QStringLiteral("OPM");
        mailType = TextOrNull_TranzitImporter(type);
    }
    const QVariant orderDescId = GetParamValue(
        QStringLiteral("select od.order_desc_id from order_descriptors od where isActive = 'Y' and Order_type_id = :P0"),
        {FDocType});
    // An absent element gives null, while one that is present gives its text.
    auto optional = [&](const QString& path) -> QVariant {
        const xmlNodePtr node = XML->NodeByName(root, path);
        return node ? QVariant(NodeText(node)) : QVariant();
    };
    // :P2 stands twice, so the originator is also stored as contragent_code. The three 'Y' flags
    // hold until the update from tranzit_files_dtl further down replaces them with those of the
    // first file; without a detail row they remain.
    const QVariant trztId = GetParamValue(
        QStringLiteral("insert into tranzit_docs (doc_id, is_current, conversation_id, originator_code, recipient_code, "
                       "contragent_code, kvb_recept_time, kvb_letter_id, orig_conf_send_time, recipient_deliv_time, "
                       "letter_guid, mail_address, mail_type, store_in_kvb, encrypted, delivery_timed_out, "
                       "order_desc_id, depositary_code, subject, comment) values (:P0, 'Y', :P1, :P2, :P3, :P2, :P4, "
                       ":P5, :P6, :P7, :P8, :P9, :P10, 'Y', 'Y', 'Y', :P11, :P12, :P13, :P14) "
                       "returning tranzit_doc_id"),
        {FDocId, TextOrNull_TranzitImporter(XML->GetText(marks, QStringLiteral("CONVERSATION_ID"))), originator, recipient, kvbRecept,
         kvbLetterId.toInt(), DateOrNull_TranzitImporter(origConf), QDateTime::currentDateTime(),
         TextOrNull_TranzitImporter(XML->GetText(marks, QStringLiteral("LETTER_ID"))), mailAddress, mailType, orderDescId,
         optional(QStringLiteral("DEPOSITARY/CONTRAGENT/CONTRAGENT_CODE")), optional(QStringLiteral("SERVICE_MARKS/SUBJECT")),
         optional(QStringLiteral("SERVICE_MARKS/COMMENT"))},
        {ftInteger, ftString, ftString, ftString, ftDateTime, ftInteger, ftDateTime, ftDateTime, ftString, ftString,
         ftString, ftInteger, ftString, ftString, ftMemo},
        true);
    FTrztDocId = trztId.toInt();
    SaveCheckings(marks, FTrztDocId);
    // The version's own id serves as the recipient's letter id; PrepareReceipt sends the same
    // number back as RECIPIENT_LETTER_ID.
    ExecParamSQL(QStringLiteral("update tranzit_docs set recipient_letter_id = :P0 where tranzit_doc_id = :P0"),
                 {FTrztDocId}, {ftInteger});

    TDocStatus status = TDocStatus::dsReceived;
    // The order matters: ProcessDocFiles opens the envelopes and writes the detail rows, and
    // LoadAgreement reads both. The parameters path is passed as a function so that it is looked
    // up only on demand.
    try {
        ProcessDocFiles();
        LoadAgreement();
        CheckTransferAgent(*XML, [this] { return GetFileOfType(QStringLiteral("TRZT_PRM")); }, FErrors);
        CheckGeneralAgreement(FDocId, FErrors);
    } catch (const EFatalTranzitException& e) {
        // An envelope that cannot be opened makes the other findings pointless, so this one
        // replaces them. There is no rollback: the document and version rows stay, the sender gets
        // a receipt with the error, and FFatalError makes PrepareReceipt set the error status.
        FErrors = TRegistrarDocErrors();
        FErrors.Add(e.message(), rdeError, ctRecepient);
        WriteChecksToLetter();
        FFatalError = true;
        PrepareReceipt();
        return;
    } catch (const EValidateErorr& e) {
        // A format error becomes a finding and the import goes on, but the steps of the block
        // after the one that raised are passed over. The document then ends with the status
        // dsRECEIVEDERR.
        FErrors.Add(e.message(), rdeError, ctRecepient);
    }
    WriteChecksToLetter();
    if (FErrors.Count() > 0) {
        // The depository's findings have their rows from SaveCheckings already.
        RecipientResults().SaveToDatabase(FTrztDocId);
        // Judged over the whole list, so an error reported by the depository alone is enough for
        // dsRECEIVEDERR, although just the recipient's own findings were saved above.
        if (FErrors.OverallStatus() == rdeError)
            status = TDocStatus::dsRECEIVEDERR;
    }
    // The first detail row by the lowest file id, so that the choice is stable.
    ExecParamSQL(
        QStringLiteral("update tranzit_docs td set store_in_kvb = tfd.store_in_kvb, encrypted = tfd.encrypted, "
                       "delivery_timed_out = tfd.delivery_timed_out, max_delivery_time = tfd.max_delivery_time, "
                       "transfer_agent_contract = tfd.transfer_agent_contract from (select store_in_kvb, encrypted, "
                       "delivery_timed_out, max_delivery_time, transfer_agent_contract from tranzit_files_dtl "
                       "where tranzit_doc_id = :P0 order by file_id limit 1) tfd where td.tranzit_doc_id = :P0"),
        {FTrztDocId}, {ftInteger});
    // An error outweighs an acceptance: with both, the document stays at dsRECEIVEDERR.
    if (FAgreed && status != TDocStatus::dsRECEIVEDERR) {
        status = TDocStatus::dsAgreed;
        // The letter's type is the version's order type, also where its descriptor is not active.
        if (FDocType == QLatin1String("2LISTRU"))
            FillAgreementContragents(FDocId);
    }
    SetTranzitDocStatus(status);
    // In automatic mode the document is marked for export. A later version meets the row of an
    // earlier one, which is set back to 'A' instead of a second row being added.
    if (DocReceiver && DocReceiver->AutomaticMode()) {
        if (GetParamValue(QStringLiteral("select count(*) from pg_exports where mes_type = 'DOC' and doc_id = :P0"),
                          {FDocId}, {ftInteger})
                .toInt()
            > 0)
            ExecParamSQL(QStringLiteral("update pg_exports set status = 'A' where mes_type = 'DOC' and doc_id = :P0"),
                         {FDocId}, {ftInteger});
        else
            ExecParamSQL(QStringLiteral("insert into pg_exports (doc_id, mes_type, status) values (:P0, 'DOC', 'A')"),
                         {FDocId}, {ftInteger});
    }
    // Comes after the steps that write into the letter, since it saves the letter as it stands and
    // changes its STATE.
    PrepareReceipt();
    if (DocReceiver)
        DocReceiver->AddToProcessedDocs(FDocId, FImpFileID, dtUnknown);
}

// Finds the document this letter is a new version of, or creates one. A version is recognised by
// its CONVERSATION_ID; on return FDocId is valid, and FPrevTrztDocId is the replaced version or
// -1. Letters of type KVB0STND skip the search and get a new document.
void TTranzitImporter::PrepareDocument()
{
    FDocId = -1;
    QDateTime docDate;
    QString docNum;
    if (!GetDocNumAndDate(docDate, docNum))
        FailImport(QStringLiteral("Не указан номер договора и(или) дата заключения договора"), QStringLiteral("XML"),
                   true);
    if (FDocType != QLatin1String("KVB0STND")) {
        const xmlNodePtr marks = MustGetNode(QStringLiteral("SERVICE_MARKS"));
        const QString conversation = XML->GetText(marks, QStringLiteral("CONVERSATION_ID"));
        if (!conversation.isEmpty()) {
            // Distinct, because the versions of one document share the conversation: three
            // versions of one document count as one. With two different documents found is 2,
            // FDocId goes back to -1 and a new document is created.
            const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
                QStringLiteral("select distinct doc_id from tranzit_docs where conversation_id = :P0"), {conversation});
            // Only one document of that conversation is a version's home.
            int found = 0;
            for (rows->First(); !rows->Eof(); rows->Next()) {
                ++found;
                FDocId = rows->FieldByName(QStringLiteral("doc_id")).AsInteger();
            }
            if (found != 1)
                FDocId = -1;
        }
        if (FDocId < 1) {
            FPrevTrztDocId = -1;
        } else {
            if (Listed(kSaleAgreements, FDocType) && !SameDocNumAndDate(docNum, FDocId, docDate))
                FailImport(QStringLiteral("Изменился номер договора и(или) дата заключения договора"),
                           QStringLiteral("XML"), true);
            // Has to be read before the update below, which takes away the 'Y' it searches by.
            FPrevTrztDocId = GetParamValue(QStringLiteral("select tranzit_doc_id from tranzit_docs where doc_id = :P0 "
                                                          "and is_current = 'Y'"),
                                           {FDocId}, {ftInteger})
                                 .toInt();
            ExecParamSQL(QStringLiteral("update tranzit_docs set is_current = 'N' where is_current = 'Y' and doc_id = :P0"),
                         {FDocId}, {ftInteger});
        }
    }
    if (FDocId >= 1)
        return;
    // Created as dsEdit; the status of the received document is set later, by SetTranzitDocStatus
    // or, after a fatal error, by PrepareReceipt.
    FDocId = CreateDocument(docDate, dtTranzit, docNum, TDocStatus::dsEdit, false, false);
    AddChangeLog(FDocId, ParamStore()->GetPBNID(QStringLiteral("UserID"), 0), QStringLiteral("CREATEDOC"));
}

// Compares whole days, so a different time of day is no change of date.
bool TTranzitImporter::SameDocNumAndDate(const QString& docNum, int docId, const QDateTime& docDate)
{
    const std::unique_ptr<TKVBQuery> rows =
        OpenParamQuery(QStringLiteral("select doc_id from documents where doc_id = :P0 and doc_date::date = :P1 "
                                      "and doc_num = :P2"),
                       {docId, docDate.date(), docNum}, {ftInteger, ftDate, ftString});
    int count = 0;
    for (rows->First(); !rows->Eof(); rows->Next())
        ++count;
    return count == 1;
}

// For KVB0STND and 4FKOTCH both values come from the letter's service marks; for the rest they are
// read from the TRZT_PRM file. It is called twice, by PrepareDocument while envelopes are still
// closed and by ProcessDocFiles once they are open, so the same letter can give different answers.
bool TTranzitImporter::GetDocNumAndDate(QDateTime& docDate, QString& docNum)
{
    if (FDocType == QLatin1String("KVB0STND") || FDocType == QLatin1String("4FKOTCH")) {
        const xmlNodePtr marks = MustGetNode(QStringLiteral("SERVICE_MARKS"));
        docDate = XML->MustGetDateTime(marks, QStringLiteral("CREATE_TIME"));
        docNum = XML->GetText(marks, QStringLiteral("CONTR_LETTER_ID"));
        return true;
    }
    try {
        for (xmlNodePtr doc = XML->NodeByName(XML->Root(), QStringLiteral("DOC")); doc; doc = NextElement(doc)) {
            if (Name(doc) != QLatin1String("DOC"))
                continue;
            if (XML->MustGetText(doc, QStringLiteral("DOC_TYPE")) != QLatin1String("TRZT_PRM"))
                continue;
            // Whatever goes wrong with this file ends in the handler below, where a closed
            // envelope is told apart from an unreadable plain file. The texts thrown inside are
            // dropped there.
            try {
                const int index = FindPackageFile(*FFileList, XML->MustGetText(doc, QStringLiteral("FILE_NAME")));
                if (index < 0)
                    throw Exception(QStringLiteral("Файл - не xml"));
                TXMLDocHelper prm;
                prm.SetValidateOnParse(false);
                prm.LoadFromFile((*FFileList)[index], false);
                if (!prm.LoadWithoutErrors())
                    throw Exception(QStringLiteral("Файл - не xml"));
                QString number;
                if (!GetDocNumFromXML(prm, prm.Root(), number))
                    throw Exception(QStringLiteral("Не определен исходящий номер документа"));
                // A number of 35 characters passes, one of 36 does not.
                if (number.size() > 35)
                    throw Exception(QStringLiteral("Исходящий номер документа не может быть больше 35 символов"));
                QDateTime date;
                if (!GetDocDateFromXML(prm, prm.Root(), date))
                    throw Exception(QStringLiteral("Не определена дата документа"));
                // The caller's variables are set once both values are known, so a file with a
                // number but no date leaves them untouched.
                docNum = number;
                docDate = date;
                return true;
            } catch (const Exception&) {
                // A closed envelope cannot be read yet, so "CE" and today's date stand in and let
                // the document be created. For a plain file the search goes on with the next DOC.
                if (GetYesNoAttr(doc, QStringLiteral("ENCRYPTED")) == QLatin1String("Y")) {
                    docDate = QDateTime(QDate::currentDate(), QTime(0, 0));
                    docNum = QStringLiteral("CE");
                    return true;
                }
            }
        }
    } catch (const Exception&) {
    }
    return false;
}

// Three answers: "?" for an absent attribute, "Y" for exactly "YES", and "N" for anything else,
// including "yes" and an empty value. Callers that compare with "Y" therefore treat an absent
// attribute like a no.
QString TTranzitImporter::GetYesNoAttr(_xmlNode* doc, const QString& attrName) const
{
    if (!XML->AttrExists(doc, attrName))
        return QStringLiteral("?");
    return XML->AttrText(doc, attrName) == QLatin1String("YES") ? QStringLiteral("Y") : QStringLiteral("N");
}

// Keeps a late letter from turning back a document that is in progress or finished; a delivered
// one refuses just dsTACCEPT. When the status is refused the read mark stays as it was, otherwise
// the document becomes unread again.
void TTranzitImporter::SetTranzitDocStatus(TDocStatus status)
{
    const TDocStatus current = GetDocStatus(FDocId);
    if (current == TDocStatus::dsTINPROGRESS || current == TDocStatus::dsTFINISHED
        || (current == TDocStatus::dsDeliver && status == TDocStatus::dsTACCEPT))
        return;
    SetDocStatus(FDocId, status);
    SetDocRead(FDocId, false);
}

// Turns the loaded letter into the answer: new state, delivery time and own letter id, on top of
// the file ids and findings written earlier. The file is stored, linked to the document and queued
// for sending.
void TTranzitImporter::PrepareReceipt()
{
    const QString receipt = PackageFolder() + QStringLiteral("CV_LET_OUT.XML");
    const xmlNodePtr root = XML->Root();
    XML->SetAttrText(root, QStringLiteral("STATE"), QStringLiteral("RECIP_TO_KVB"));
    const xmlNodePtr delivered =
        XML->ForceNodes(root, {QStringLiteral("SERVICE_MARKS"), QStringLiteral("RECIPIENT_DELIV_TIME")});
    XML->AddStdDateTime(delivered, QDateTime::currentDateTime());
    SetNodeText(XML->ForceNodes(root, {QStringLiteral("SERVICE_MARKS"), QStringLiteral("RECIPIENT_LETTER_ID")}),
                QString::number(FTrztDocId));
    XML->SaveToFile(receipt, true);
    // Sets the status directly and not through SetTranzitDocStatus, so the error status is set
    // whatever the document had before.
    if (FFatalError) {
        if (FDocId <= 0)
            throw Exception(QStringLiteral("TTranzitImporter.PrepareReceipt"));
        SetDocStatus(FDocId, TDocStatus::dsRECEIVEDERR);
    }
    // The receipt has to be stored before its working file in the package folder is deleted below.
    const int fileId = AddToFiles(receipt, QStringLiteral("CVR_LET"), false, true);
    AddDocFileLink(FDocId, fileId, QStringLiteral("CVR_LET"));
    ForceDeleteFile(receipt);
    if (DocReceiver)
        DocReceiver->DocsToSend().Add(FDocId, dtTranzit);
}

// Looks just at the last part of the path. A file outside the package list fails the import, so
// the id returned belongs to a file of this package.
int TTranzitImporter::GetFileIdByName(const QString& path)
{
    const int index = FindPackageFile(*FFileList, QFileInfo(path).fileName());
    if (index < 0)
        FailImport(QStringLiteral("В полученном пакете нет файла «") + path + QStringLiteral("» указанного в XML описании"),
                   QStringLiteral("XML"), true);
    return FFileList->GetFileID(index);
}

// FILE_NAME is matched against the package's own files, and the path returned is the one from the
// list, not one built from the letter's text.
QString TTranzitImporter::ListedFilePath(_xmlNode* doc)
{
    const QString name = XML->MustGetText(doc, QStringLiteral("FILE_NAME"));
    const int index = FindPackageFile(*FFileList, name);
    if (index < 0)
        FailImport(QStringLiteral("В полученном пакете нет файла «") + name + QStringLiteral("» указанного в XML описании"),
                   QStringLiteral("XML"), true);
    return (*FFileList)[index];
}

// The first DOC of the type counts. An empty result means the letter lists none; a listed file
// that the package lacks fails the import instead.
QString TTranzitImporter::GetFileOfType(const QString& fileType)
{
    for (xmlNodePtr doc = XML->NodeByName(XML->Root(), QStringLiteral("DOC")); doc; doc = NextElement(doc))
        if (Name(doc) == QLatin1String("DOC") && XML->GetText(doc, QStringLiteral("DOC_TYPE")) == fileType)
            return ListedFilePath(doc);
    return QString();
}

// Leaves out the negative numbers, which OpenClosedEnvelope gives to the depository's signatures
// of an envelope, so it has to be called before that renumbering.
TSignCheckArray TTranzitImporter::LoadStoredSignChecks(int fileId)
{
    TSignCheckArray checks;
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select key_id, sign_result from imp_files_signs where file_id = :P0 and sign_no >= 0"), {fileId},
        {ftInteger});
    for (rows->First(); !rows->Eof(); rows->Next()) {
        TSignCheck check;
        check.KeyId = rows->FieldByName(QStringLiteral("key_id")).AsString();
        // The column is read as a signed integer and the status is unsigned, so a stored -1 comes
        // back as 4294967295; zero, which LoadAgreement takes as valid, is unchanged.
        check.Status = quint32(rows->FieldByName(QStringLiteral("sign_result")).AsInteger());
        // Numbered by position from 0 and not by the stored sign_no, so gaps in the table
        // disappear.
        check.Number = int(checks.size());
        checks.push_back(check);
    }
    return checks;
}

void TTranzitImporter::AddDocFileLink(int docId, int fileId, const QString& relationType)
{
    ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (:P0, :P1, :P2)"),
                 {docId, fileId, relationType}, {ftInteger, ftInteger, ftString});
}

// The leading :: below reaches the free function declared in TranzitChecks.h; without it the name
// would resolve to this method. What the function finds goes into FErrors and so counts towards
// the document's status.
void TTranzitImporter::SaveCheckings(_xmlNode* node, int tranzitDocId)
{
    ::SaveCheckings(*XML, node, tranzitDocId, FErrors);
}

// Builds a new list and leaves FErrors whole, because the overall status still needs the
// depository's findings.
TRegistrarDocErrors TTranzitImporter::RecipientResults() const
{
    TRegistrarDocErrors own;
    for (int i = 0; i < FErrors.Count(); ++i)
        if (FErrors.Items(i).CheckingType == ctRecepient)
            own.Add(FErrors.Items(i).Message, FErrors.Items(i).Severity, ctRecepient);
    return own;
}

// Has to run before PrepareReceipt saves the letter; the normal and the fatal path of
// ImportTranzitDoc both keep to that.
void TTranzitImporter::WriteChecksToLetter()
{
    // What the depository found travels in its own element; the receipt
    // answers with what the recipient found.
    ::WriteChecksToLetter(*XML, RecipientResults(), [this](const QString& line) { Log(line); });
}
