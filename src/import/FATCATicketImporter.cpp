/*
 * Reads a Batch_FATCA receipt and applies its outcome to the questionnaire it answers. ItsMyDocs
 * parses the file into FXML and keeps its id, and ImportDoc on the same object reads that tree
 * without loading it again, so ItsMyDocs has to come first. Four steps then run in order: read the
 * receipt, find the questionnaire by package name, store the receipt, update the questionnaire.
 * They pass data through the fields, and a step that sets FBreakImport stops those after it.
 * Reading and searching come before the first write, so a receipt that fails in either leaves the
 * database as it was.
 */
#include "import/FATCATicketImporter.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/locks/CounterList.h"
#include "documents/rows/DocumentRows.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

namespace {

// SetResult stores these texts as the questionnaire's fatca_response_name, and UpdateTicketAnketa
// compares the stored name with kRefused and kChanged. If either text were changed, results saved
// earlier would no longer be recognised.
const QString kRefused = QStringLiteral("Отказ");
const QString kAssigned = QStringLiteral("Присвоен статус FATCA и статус CRS");
const QString kChanged = QStringLiteral("Изменен статус FATCA");

QString StructureError(const char* path)
{
    return QStringLiteral("Некорректная структура пакета Квитанции КВБ (FAINF). Отсутствует узел \"%1\"")
        .arg(QLatin1String(path));
}

// A receipt's date and time: absent stays unknown, a text of another form raises.
QDateTime ReceiptDateTime(const QString& text)
{
    if (text.isEmpty())
        return QDateTime();
    // The whole text has to match the pattern: a value with only the date part raises.
    const QDateTime value = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!value.isValid())
        throw Exception(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return value;
}

QVariant DateOrNull(const QDateTime& value)
{
    // An invalid date becomes a null variant, so an absent date is stored as NULL.
    return value.isValid() ? QVariant(value) : QVariant();
}

} // namespace

TFATCATicketImporter::TFATCATicketImporter() = default;

TFATCATicketImporter::~TFATCATicketImporter() = default;

QString TFATCATicketImporter::GetDocTypeName()
{
    return QStringLiteral("Квитанция КВБ");
}

bool TFATCATicketImporter::ItsMyDocs(TFileList& Files)
{
    // The count is tested first, so Files[0] exists and a package of several files is refused
    // without being parsed.
    if (Files.Count() != 1 || !IsTicketFile(Files[0]))
        return false;
    FFileName = Files[0];
    // Kept for SaveTicket, which links this stored file to the receipt's document; 0 when the list
    // carries no ids.
    FFileId = Files.HasIDs(0) ? Files.GetFileID(0) : 0;
    return true;
}

bool TFATCATicketImporter::IsTicketFile(const QString& fileName)
{
    // The parser is a member because ReadTicket later walks the tree loaded here.
    if (!FXML) {
        FXML = std::make_unique<TXMLDocHelper>();
        FXML->SetValidateOnParse(false);
    }
    FXML->LoadFromFile(fileName, false);
    // The load result is tested before the root is looked at. The root's name must match exactly,
    // case included.
    return FXML->LoadWithoutErrors() && NodeName(FXML->Root()) == QLatin1String("Batch_FATCA");
}

void TFATCATicketImporter::ImportDoc(TFileList& Files)
{
    TDocImporter::ImportDoc(Files);
    FBreakImport = false;
    // The order is fixed: each step uses what the earlier ones left in FTicketInfo and in the
    // fields read from the questionnaire.
    for (void (TFATCATicketImporter::*step)() : {&TFATCATicketImporter::ReadTicket, &TFATCATicketImporter::FindTicketAnketa,
                                                 &TFATCATicketImporter::SaveTicket,
                                                 &TFATCATicketImporter::UpdateTicketAnketa}) {
        // Tested before each step, so a step that sets the flag still finishes by itself. Set in
        // the last step, it has nothing left to stop.
        if (FBreakImport)
            break;
        (this->*step)();
    }
}

void TFATCATicketImporter::ReadTicket()
{
    const xmlNodePtr receipt = FXML->NodeByNameDepth(FXML->Root(), QStringLiteral("receipt"), 1);
    if (!receipt) {
        LogError(StructureError("Batch_FATCA/receipt"));
        FBreakImport = true;
        return;
    }
    // A missing element gives an empty string, so only receipt and FATCA_response are required. A
    // missing date passes through ReceiptDateTime as unknown.
    const auto text = [this](xmlNodePtr parent, const char* name) {
        const xmlNodePtr node = FXML->NodeByNameDepth(parent, QLatin1String(name), 1);
        return node ? NodeText(node) : QString();
    };
    FTicketInfo.PackageName = text(receipt, "package_name");
    // A malformed date leaves ImportDoc as an exception and not through FBreakImport; nothing has
    // been written by then.
    FTicketInfo.CreateDate = ReceiptDateTime(text(receipt, "create_date"));
    FTicketInfo.RegNumber = text(receipt, "FATCA_reg_no");
    FTicketInfo.RegDate = ReceiptDateTime(text(receipt, "FATCA_reg_date"));
    FTicketInfo.Status = text(receipt, "FATCA_status");
    FTicketInfo.CRSStatus = text(receipt, "CRS_status");
    const xmlNodePtr response = FXML->NodeByNameDepth(receipt, QStringLiteral("FATCA_response"), 1);
    // By this point FTicketInfo already holds the fields of the receipt node, though the import
    // stops here.
    if (!response) {
        LogError(StructureError("Batch_FATCA/receipt/FATCA_response"));
        FBreakImport = true;
        return;
    }
    FTicketInfo.ResponseCode = text(response, "response_code");
    FTicketInfo.ResponseName = text(response, "response_name");
    FTicketInfo.ResponseDate = ReceiptDateTime(text(response, "response_date"));
    FTicketInfo.Reason = text(response, "reason");
    FTicketInfo.Comment = text(response, "comment");
}

void TFATCATicketImporter::FindTicketAnketa()
{
    // The questionnaire whose transit file travelled in the package of that
    // name; of two such packages the newest document.
    const std::unique_ptr<TKVBQuery> query = OpenParamQuery(
        QStringLiteral("select df.doc_id, td.tranzit_doc_id, tfa.fatca_reg_no, tfa.fatca_reg_date, "
                       "tfa.fatca_response_name, tfa.fatca_status_assigned, tfa.fatca_status_changed "
                       "from files fp join file_file ff on fp.file_id = ff.file1_id "
                       "join doc_file df on ff.file2_id = df.file_id join documents d on df.doc_id = d.doc_id "
                       "join tranzit_docs td on df.doc_id = td.doc_id "
                       "join tranzit_fatca_anketa tfa on td.tranzit_doc_id = tfa.tranzit_doc_id "
                       "where fp.file_name = :P0 and ff.file_file_rel_type = 'PED' and df.relation_type = 'TRNZT_FILE' "
                       "order by d.doc_date desc"),
        {FTicketInfo.PackageName});
    // Only the first row is used, which the descending order makes the newest document.
    if (query->IsEmpty()) {
        LogError(QStringLiteral("Получена Квитанция КВБ со ссылкой на несуществующую Анкету FATCA "
                                "<Batch_FATCA/receipt/package_name> \"%1\"")
                     .arg(FTicketInfo.PackageName));
        FBreakImport = true;
        return;
    }
    // The two ids differ in use: this one keys the questionnaire's rows, while FDocID is its
    // document, marked unread at the end.
    FTranzitDocID = query->FieldByName(QStringLiteral("tranzit_doc_id")).AsInteger();
    FDocID = query->FieldByName(QStringLiteral("doc_id")).AsInteger();
    // This and the two flags below record the questionnaire as it was before this receipt, and
    // UpdateTicketAnketa decides by that state.
    FCurrentResponseName = query->FieldByName(QStringLiteral("fatca_response_name")).AsString();
    FIsStatusAssigned = !query->FieldByName(QStringLiteral("fatca_status_assigned")).IsNull();
    // If either value is missing, the registration counts as missing, and number and date are then
    // written together.
    FRegInfoIsNull = query->FieldByName(QStringLiteral("fatca_reg_no")).IsNull()
                     || query->FieldByName(QStringLiteral("fatca_reg_date")).IsNull();
}

// Stores the receipt before the questionnaire's state is examined, so one that arrives for a
// finished questionnaire is still kept.
void TFATCATicketImporter::SaveTicket()
{
    // The new document's id is returned by the insert, as both inserts below need it.
    const int docId =
        GetParamValue(QStringLiteral("insert into documents (doc_type, doc_date, doc_num, doc_status, keep_status, doc_read) "
                                     "values ('TRANZIT', :P0, :P1, 'RCVD', 'WORK', 'N') returning doc_id"),
                      {DateOrNull(FTicketInfo.CreateDate), FTicketInfo.RegNumber}, {ftDateTime, ftString}, true)
            .toInt();
    ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (:P0, :P1, 'TRNZT_FILE')"),
                 {docId, FFileId}, {ftInteger, ftInteger});
    // This row joins the two sides: tranzit_doc_id is the questionnaire and doc_id the receipt's
    // own document. Values and types are matched by position, eleven of each for :P0 to :P10,
    // while receive_date is set by the database.
    ExecParamSQL(QStringLiteral("insert into tranzit_fatca_ticket (tranzit_doc_id, ticket_id, create_date, "
                                "fatca_response_date, fatca_response_code, fatca_response_name, fatca_status, crs_status, "
                                "fatca_response_reason, fatca_response_comment, doc_id, receive_date) values (:P0, :P1, "
                                ":P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, localtimestamp)"),
                 {FTranzitDocID, GetCounterList()->GetNextID(QStringLiteral("fatca_ticket_id")),
                  DateOrNull(FTicketInfo.CreateDate), DateOrNull(FTicketInfo.ResponseDate), FTicketInfo.ResponseCode,
                  FTicketInfo.ResponseName, FTicketInfo.Status, FTicketInfo.CRSStatus, FTicketInfo.Reason,
                  FTicketInfo.Comment, docId},
                 {ftInteger, ftInteger, ftDateTime, ftDateTime, ftString, ftString, ftString, ftString, ftString, ftString,
                  ftInteger});
}

// Callers pass one of the constants as the name, not the receipt's own ResponseName, because later
// receipts are judged by comparing the stored name with them.
void TFATCATicketImporter::SetResult(const QString& code, const QString& name)
{
    ExecParamSQL(QStringLiteral("update tranzit_fatca_anketa set fatca_response_code = :P0, fatca_response_name = :P1, "
                                "fatca_response_date = :P2 where tranzit_doc_id = :P3"),
                 {code, name, DateOrNull(FTicketInfo.ResponseDate), FTranzitDocID},
                 {ftString, ftString, ftDateTime, ftInteger});
}

void TFATCATicketImporter::UpdateTicketAnketa()
{
    // The registration data is the depository's first word and is kept.
    if (FRegInfoIsNull)
        ExecParamSQL(QStringLiteral("update tranzit_fatca_anketa set fatca_reg_no = :P0, fatca_reg_date = :P1 "
                                    "where tranzit_doc_id = :P2"),
                     {FTicketInfo.RegNumber, DateOrNull(FTicketInfo.RegDate), FTranzitDocID},
                     {ftString, ftDateTime, ftInteger});
    // A change is final only once an assigned status is present. If CHAN comes first, the name is
    // kChanged with no assigned status, so a later DSGN still passes and fills it in; the receipt
    // after that stops here. Missing registration data has been written by now even for a finished
    // questionnaire.
    if (FCurrentResponseName == kRefused || (FCurrentResponseName == kChanged && FIsStatusAssigned)) {
        Log(QStringLiteral("Анкета FATCA/CRS находится в конечном статусе"));
        return;
    }
    QString result;
    if (FTicketInfo.ResponseCode == QLatin1String("CANC")) {
        // A refusal leaves the assigned and changed status columns as they are.
        SetResult(QStringLiteral("CANC"), kRefused);
        result = kRefused;
    } else if (FTicketInfo.ResponseCode == QLatin1String("DSGN")) {
        ExecParamSQL(QStringLiteral("update tranzit_fatca_anketa set fatca_status_assigned = :P0, crs_status_assigned = :P1 "
                                    "where tranzit_doc_id = :P2"),
                     {FTicketInfo.Status, FTicketInfo.CRSStatus, FTranzitDocID}, {ftString, ftString, ftInteger});
        // A change of status stays the questionnaire's result.
        if (FCurrentResponseName != kChanged)
            SetResult(QStringLiteral("DSGN"), kAssigned);
        // The log reports what this receipt did, even when the stored result stays kChanged.
        result = kAssigned;
    } else if (FTicketInfo.ResponseCode == QLatin1String("CHAN")) {
        ExecParamSQL(QStringLiteral("update tranzit_fatca_anketa set fatca_status_changed = :P0 where tranzit_doc_id = :P1"),
                     {FTicketInfo.Status, FTranzitDocID}, {ftString, ftInteger});
        SetResult(QStringLiteral("CHAN"), kChanged);
        result = kChanged;
    } else {
        // The receipt's rows, and the registration data if it was missing, are already written
        // here; the questionnaire's result is left as it was.
        LogError(QStringLiteral("Некорректный результат обработки анкеты в квитанции"));
        FBreakImport = true;
        return;
    }
    Log(QStringLiteral("Результат обработки Анкеты FATCA/CRS: %1").arg(result));
    // Reached only when a result was applied. It marks the questionnaire's document as unread, not
    // the receipt's.
    SetDocRead(FDocID, false);
}
