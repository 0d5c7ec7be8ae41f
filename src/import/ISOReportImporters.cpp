/*
 * Turns received ISO 20022 messages into database rows and into status changes of the orders they
 * answer. An importer claims a message by its report kind; its ImportReportBody writes the
 * message's own data under the DocId it is given, and its UpdateRelatedOrders finds the answered
 * order by message number, links the report to it and moves its status. A verification request
 * (AC023) can meet two importers: the processing notice accepts or refuses it, and the
 * verification report gives the final answer. Advices that answer no order just fill columns of
 * the reports row, while retired forms are stored, moved aside and logged.
 */
#include "import/ISOReportImporters.h"

#include "core/data/DBLib.h"
#include "core/files/FileUtils.h"
#include "core/settings/ParamStores.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/rows/DocumentRows.h"
#include "exchange/receivers/DocReceivers.h"
#include "unloaders/XMLNodeFieldUpdater.h"
#include "unloaders/iso/ISOLookups.h"
#include "xml/XMLDocHelper.h"
#include "xml/XMLPathUtils.h"
#include "xml/XmlNames.h"

namespace {

// The kinds the form-code mapping gives.
constexpr std::uint8_t kRejectOfVerification = 23;
constexpr std::uint8_t kEventOfVerification = 24;
constexpr std::uint8_t kVerificationReport = 25;
constexpr std::uint8_t kMainAttributesChange = 26;
constexpr std::uint8_t kMovementConfirmation = 27;
constexpr std::uint8_t kRetired = 28;

// The reason of a failed verification: the rejection reason and the
// additional information joined, at most as long as the request's column.
QString VerificationReason(TXMLDocHelper& report)
{
    const QString reason =
        ReadNodeText(report, QStringLiteral("Document/IdVrfctnRpt/SplmtryData/Envlp/XtnsnDt/RjctnRsn"), 1024);
    const QString more =
        ReadNodeText(report, QStringLiteral("Document/IdVrfctnRpt/SplmtryData/Envlp/XtnsnDt/AddtlRsnInf"), 2048);
    // The separator goes in between two non-empty parts only: "A" and "B" give "A. B", "A" alone
    // stays "A", and two empty parts give an empty string.
    QString joined = reason;
    if (!reason.isEmpty() && !more.isEmpty())
        joined += QStringLiteral(". ");
    // With both parts at their limits the text would be 1024 + 2 + 2048 = 3074 characters. The cut
    // then takes the tail of the additional information; the rejection reason comes first and is
    // kept whole.
    return (joined + more).left(2048);
}

// Changes the request's existing row; when there is none for orderId, the update touches nothing.
// Both ways of refusing a request end here: the processing notice passes its own description, the
// verification report the joined text of VerificationReason.
void SetRequestRejectReason(int orderId, const QString& reason)
{
    ExecParamSQL(QStringLiteral("update iso_ident_verification_request set reject_reason = :P0 where doc_id = :P1"),
                 {reason, orderId}, {ftString, ftInteger});
}

// The columns of the report's row that a movement or change advice fills;
// "99" stays as the order type only when the message names no procedure.
struct TReportColumn {
    // Relative to the prefix given to UpdateReportColumns, so both advices can use the same tail
    // under different message elements.
    const char* path;
    const char* column;
    int length;
};

// Expects the reports row of docId to exist already, since this is an update and not an insert. A
// column whose node is missing from the message is left out of the statement and keeps its stored
// value.
void UpdateReportColumns(TXMLDocHelper& report, int docId, const QString& prefix, const TReportColumn* columns,
                         int count)
{
    TDBUpdater updater(report, QStringLiteral("where doc_id = %1").arg(docId), QStringLiteral("reports"), report.Root());
    for (int i = 0; i < count; ++i) {
        const QString path = prefix + QLatin1String(columns[i].path);
        if (FindNodeByPath(report, path))
            updater.AddValue(ReadNodeText(report, path), QLatin1String(columns[i].column), columns[i].length,
                             nvkString);
    }
    // Added whatever the message holds, so the update has a column to set even when none of the
    // paths is found. It marks the report as answering no order, which is why both advices have an
    // empty UpdateRelatedOrders.
    updater.AddNull(QStringLiteral("order_doc_id"));
    updater.Execute();
}

} // namespace

// ---------------------------------------------------------------------------
// TCorpActionNotifyImporter

QString TCorpActionNotifyImporter::GetDocTypeName()
{
    return QStringLiteral("Сообщение о корпоративных действиях");
}

// Empty so that a derived importer without rows of its own needs no override; those that do store
// something replace it.
void TCorpActionNotifyImporter::ImportReportBody(TXMLDocHelper&, TFileList&, int)
{
}

void TCorpActionNotifyImporter::UpdateRelatedOrders(TXMLDocHelper&, TFileList&, int)
{
}

bool TCorpActionNotifyImporter::IsMyReportKind(std::uint8_t Kind)
{
    return Kind >= 6 && Kind <= 14;
}

QString TCorpActionNotifyImporter::GetReportOrderType(std::uint8_t)
{
    return QStringLiteral("67");
}

// ---------------------------------------------------------------------------
// The importers whose kinds the mapping never gives

bool TMeetingNotifyImporter::IsMyReportKind(std::uint8_t Kind)
{
    return Kind >= 1 && Kind <= 5;
}

QString TCA341Importer::GetDocTypeName()
{
    return QStringLiteral("Статус инструкции по КД");
}

bool TCA341Importer::IsMyReportKind(std::uint8_t Kind)
{
    return Kind == 22;
}

QString TAcceptanceRejectionInstructionImporter::GetDocTypeName()
{
    return QStringLiteral("Прием/отказ инструкции");
}

bool TAcceptanceRejectionInstructionImporter::IsMyReportKind(std::uint8_t Kind)
{
    return Kind == 21;
}

// ---------------------------------------------------------------------------
// TProcessingNotifyImporter

QString TProcessingNotifyImporter::GetDocTypeName()
{
    return QStringLiteral("Сообщение об обработке");
}

bool TProcessingNotifyImporter::IsMyReportKind(std::uint8_t Kind)
{
    return Kind == kRejectOfVerification || Kind == kEventOfVerification;
}

// Writes one row for either kind. The kind decides which group of fields is read and the other
// group stays empty, so a rejection has no event fields and an event has no linked reference or
// rejection reason.
void TProcessingNotifyImporter::ImportReportBody(TXMLDocHelper& Report, TFileList&, int DocId)
{
    const QString form = FormCode(Report);
    const QString relatedForm = ReadNodeText(Report, QStringLiteral("AppHdr/Rltd/BizSvc"), 35);
    const QString definition = MessageDefinition(Report);
    const QString relatedId = ReadNodeText(Report, QStringLiteral("AppHdr/Rltd/BizMsgIdr"), 35);
    const std::uint8_t kind = ISOFormCodeToReportKind(form, relatedForm);
    QString eventId, eventDescription, eventParameter, linkedReference, rejectReason, rejectDescription;
    if (kind == kRejectOfVerification) {
        linkedReference = ReadNodeText(Report, QStringLiteral("Document/RltdRef/Ref"), 35);
        rejectReason = ReadNodeText(Report, QStringLiteral("Document/Rsn/RjctgPtyRsn"), 35);
        rejectDescription = ReadNodeText(Report, QStringLiteral("Document/Rsn/RsnDesc"), 350);
    } else if (kind == kEventOfVerification) {
        eventId = ReadNodeText(Report, QStringLiteral("Document/EvtInf/EvtCd"), 35);
        eventDescription = ReadNodeText(Report, QStringLiteral("Document/EvtInf/EvtDesc"), 350);
        eventParameter = ReadNodeText(Report, QStringLiteral("Document/EvtInf/EvtParam"), 350);
    }
    // nullif stores an absent text as NULL instead of an empty string. The message's own form and
    // definition are written as read.
    ExecParamSQL(QStringLiteral("insert into iso_processing_notifications (doc_id, biz_svc, iso_notify_type, event_id, "
                                "event_description, event_parameter, linked_message_reference, reject_reason, "
                                "reject_reason_description, related_doc_num, related_biz_svc) values (:P0, :P1, :P2, "
                                "nullif(:P3, ''), nullif(:P4, ''), nullif(:P5, ''), nullif(:P6, ''), nullif(:P7, ''), "
                                "nullif(:P8, ''), nullif(:P9, ''), nullif(:P10, ''))"),
                 {DocId, form, definition, eventId, eventDescription, eventParameter, linkedReference, rejectReason,
                  rejectDescription, relatedId, relatedForm});
}

// Works in two independent steps. The first finds the order by the number the message refers to
// and moves it according to the path that matched. The second, for a rejection only, looks for a
// meeting instruction, and it runs even when the first step found no order.
void TProcessingNotifyImporter::UpdateRelatedOrders(TXMLDocHelper& Report, TFileList&, int DocId)
{
    const std::uint8_t kind =
        ISOFormCodeToReportKind(FormCode(Report), ReadNodeText(Report, QStringLiteral("AppHdr/Rltd/BizSvc"), 35));
    // The SelectNode paths begin with the root element, so the path that matches tells a rejection
    // from a system event. The status starts as a refusal and becomes dsExecute only when the
    // rejection path is absent and the event path is present.
    TDocStatus status = TDocStatus::dsNExecute;
    xmlNodePtr answered = SelectNode(Report, QStringLiteral("MessageReject/Document/RltdRef/Ref"));
    if (!answered) {
        answered = SelectNode(Report, QStringLiteral("SystemEventNotification/AppHdr/Rltd/BizMsgIdr"));
        if (answered)
            status = TDocStatus::dsExecute;
    }
    if (answered) {
        const QString number = NodeText(answered);
        int order = FindOrderDocId(number, {QStringLiteral("CA331"), QStringLiteral("CA401"), QStringLiteral("CA382"),
                                            QStringLiteral("SM131")});
        // Orders of these four types take the notice's status directly, whatever status they had
        // before. AC023 is looked up separately because its request goes through an intermediate
        // state.
        if (order > 0) {
            LinkReportToOrder(DocId, order);
            SetDocStatus(order, status);
        } else if ((order = FindOrderDocId(number, {QStringLiteral("AC023")})) > 0) {
            // Linked before the current status is examined, so a notice that comes after the
            // decision is still attached to its request.
            LinkReportToOrder(DocId, order);
            const TDocStatus current = GetDocStatus(order);
            // A request the depository has already decided on keeps its answer.
            if (current != TDocStatus::dsExecute && current != TDocStatus::dsNExecute) {
                // An event that would execute the other order types only accepts this one:
                // dsExecute becomes dsAccept here, and the final status is left to
                // TIdentVerifReportImporter.
                if (status == TDocStatus::dsExecute) {
                    SetDocStatus(order, TDocStatus::dsAccept);
                } else {
                    // Written inside the status check, so a late rejection cannot replace the
                    // reason of a request that has already been decided.
                    SetRequestRejectReason(order, ReadNodeText(Report, QStringLiteral("Document/Rsn/RsnDesc"), 350));
                    SetDocStatus(order, TDocStatus::dsNExecute);
                }
            }
        }
    }
    if (kind == kRejectOfVerification) {
        // The meeting instruction the rejected message carried.
        const QString related = ReadNodeText(Report, QStringLiteral("AppHdr/Rltd/BizMsgIdr"), 35);
        // The instruction is found by the related message id from the header, not by the
        // RltdRef/Ref number used above, and ND004 is not among the types searched there. When no
        // instruction matches, the value is NULL and nothing changes.
        const QVariant instruction = GetParamValue(
            QStringLiteral("select d.doc_id id from documents d join orders o on o.DOC_ID = d.DOC_ID join "
                           "order_descriptors od on o.order_desc_id = od.order_desc_id where o.contr_d_id = :P0 and "
                           "od.order_type_id = :P1"),
            {related, QStringLiteral("ND004")});
        if (!instruction.isNull())
            SetDocStatus(instruction.toInt(), TDocStatus::dsNAccept);
    }
}

// ---------------------------------------------------------------------------
// TIdentVerifReportImporter

QString TIdentVerifReportImporter::GetDocTypeName()
{
    return QStringLiteral("Сообщение об обработке заявления на верификацию кода LEI");
}

bool TIdentVerifReportImporter::IsMyReportKind(std::uint8_t Kind)
{
    return Kind == kVerificationReport;
}

// Writes the row without looking at the answer, so a report that gives no reason gets NULL in the
// code and description columns. The date stored in reject_reason_datetime is the creation time of
// the report's assignment.
void TIdentVerifReportImporter::ImportReportBody(TXMLDocHelper& Report, TFileList&, int DocId)
{
    ExecParamSQL(QStringLiteral("insert into iso_ident_verif_request_report (doc_id, iso_report_type, reject_reason_code, "
                                "reject_reason_datetime, reject_reason_desc) values (:P0, :P1, nullif(:P2, ''), :P3, "
                                "nullif(:P4, ''))"),
                 {DocId, ReadNodeText(Report, QStringLiteral("AppHdr/MsgDefIdr"), 35),
                  ReadNodeText(Report, QStringLiteral("Document/IdVrfctnRpt/Rpt/Rsn/Prtry"), 35),
                  ReadNodeDateTime(Report, QStringLiteral("Document/IdVrfctnRpt/Assgnmt/CreDtTm")),
                  VerificationReason(Report)},
                 {ftInteger, ftString, ftString, ftDateTime, ftString});
}

// Sets the request's final status: "true" executes it and "false" refuses it. The request is found
// by the message id in OrgnlAssgnmt. If the answer, that id or a matching AC023 order is missing,
// the method returns before writing anything.
void TIdentVerifReportImporter::UpdateRelatedOrders(TXMLDocHelper& Report, TFileList&, int DocId)
{
    const xmlNodePtr verified =
        SelectNode(Report, QStringLiteral("IdentificationVerificationReport/Document/IdVrfctnRpt/Rpt/Vrfctn"));
    if (!verified)
        return;
    const QString answer = NodeText(verified);
    // The status below counts only when this is true. A text such as "maybe" also yields
    // dsNExecute, but the method returns before using it.
    const bool known = answer == QLatin1String("true") || answer == QLatin1String("false");
    const TDocStatus status = answer == QLatin1String("true") ? TDocStatus::dsExecute : TDocStatus::dsNExecute;
    const xmlNodePtr assignment =
        SelectNode(Report, QStringLiteral("IdentificationVerificationReport/Document/IdVrfctnRpt/OrgnlAssgnmt/MsgId"));
    if (!assignment)
        return;
    const int order = FindOrderDocId(NodeText(assignment), {QStringLiteral("AC023")});
    if (order <= 0)
        return;
    // Done before the answer is judged, so a report with an unknown result is still attached to
    // its request.
    LinkReportToOrder(DocId, order);
    // A result that is neither answer decides nothing: the request keeps its status.
    if (!known) {
        // Without a receiver the warning is dropped; the request's status stays unchanged either
        // way.
        if (DocReceiver)
            DocReceiver->LogStrWarning(
                QStringLiteral("Неизвестный результат верификации \"%1\": состояние заявления не изменено").arg(answer));
        return;
    }
    // Set whatever the current status is, so the report overrides what an earlier processing
    // notice left. The notice, in turn, does not touch a request that is already executed or
    // refused.
    SetDocStatus(order, status);
    if (status == TDocStatus::dsNExecute)
        SetRequestRejectReason(order, VerificationReason(Report));
}

// ---------------------------------------------------------------------------
// TMainAttributesChangeAdviceImporter and TMSCLMImporter

void TMainAttributesChangeAdviceImporter::ImportReportBody(TXMLDocHelper& Report, TFileList&, int DocId)
{
    // Unlike the movement confirmation, this advice also fills person_code, from the originator's
    // identifier.
    static const TReportColumn columns[] = {
        {"TxId/AcctSvcrTxId", "order_reg_no_sgd", 50},
        {"PrcrTxDtls/PrcrTxCd", "order_t_id", 8},
        {"PrcrTxDtls/PrcrTxNm", "order_t_n", 80},
        {"Orgtr/Id/OrgId/Othr/Id", "person_code", 24},
    };
    UpdateReportColumns(Report, DocId, QStringLiteral("Document/MnAttrbtsChngAdvc/SplmtryData/Envlp/XtnsnDt/TxPrcrDtls/"),
                        columns, int(std::size(columns)));
}

void TMainAttributesChangeAdviceImporter::UpdateRelatedOrders(TXMLDocHelper&, TFileList&, int)
{
}

bool TMainAttributesChangeAdviceImporter::IsMyReportKind(std::uint8_t Kind)
{
    return Kind == kMainAttributesChange;
}

QString TMainAttributesChangeAdviceImporter::GetReportOrderType(std::uint8_t)
{
    return QStringLiteral("99");
}

void TMSCLMImporter::ImportReportBody(TXMLDocHelper& Report, TFileList&, int DocId)
{
    // The change advice's columns without the originator, so person_code keeps its stored value.
    static const TReportColumn columns[] = {
        {"TxId/AcctSvcrTxId", "order_reg_no_sgd", 50},
        {"PrcrTxDtls/PrcrTxCd", "order_t_id", 8},
        {"PrcrTxDtls/PrcrTxNm", "order_t_n", 80},
    };
    UpdateReportColumns(Report, DocId, QStringLiteral("Document/CorpActnMvmntConf/SplmtryData/Envlp/XtnsnDt/TxPrcrDtls/"),
                        columns, int(std::size(columns)));
}

void TMSCLMImporter::UpdateRelatedOrders(TXMLDocHelper&, TFileList&, int)
{
}

bool TMSCLMImporter::IsMyReportKind(std::uint8_t Kind)
{
    return Kind == kMovementConfirmation;
}

QString TMSCLMImporter::GetReportOrderType(std::uint8_t)
{
    return QStringLiteral("99");
}

// ---------------------------------------------------------------------------
// TUnsupportedDocsImporter

void TUnsupportedDocsImporter::ImportDoc(TFileList& Files)
{
    TDocImporter::ImportDoc(Files);
    // The steps below take the first file and its id, so an empty list has to stop here.
    if (Files.Count() < 1)
        return;
    const std::unique_ptr<TXMLDocHelper> report = OpenReportXML(Files[0]);
    QString form;
    // A file that does not load is neither stored nor moved, yet it is still reported: the message
    // below then carries an empty form code.
    if (report->LoadWithoutErrors()) {
        form = FormCode(*report);
        ImportReport(*report, Files);
        MoveToImportDir(Files, false);
    }
    const QString message = QStringLiteral("Пакет %1 с документом типа %2 не загружен в ПО Талв, так как формат данного "
                                           "сообщения не поддерживается в ПО Талв")
                                .arg(GetPackageFileName(Files.GetFileID(0)), form);
    Log(message);
    LogAction(QStringLiteral("checktype"), false, message);
}

QString TUnsupportedDocsImporter::ImportDir()
{
    return AddPathDelimiter(ParamStore()->GetPBNS(QStringLiteral("BadDocumentsDir")));
}

QString TUnsupportedDocsImporter::GetDocTypeName()
{
    return QStringLiteral("Неподдерживаемый тип документа");
}

// Stores the message as a received document and nothing more: no body rows are written and no
// order is looked up, so an unsupported message cannot move an order.
int TUnsupportedDocsImporter::ImportReport(TXMLDocHelper& Report, TFileList& Files)
{
    LogAction(QStringLiteral("imp_report"), true, QString());
    return StoreReceivedDocument(QStringLiteral("UNSPPRTD"), CreationTime(Report), MessageId(Report),
                                 Files.GetFileID(0), QStringLiteral("REPORT"));
}

bool TUnsupportedDocsImporter::IsMyReportKind(std::uint8_t Kind)
{
    return Kind == kRetired;
}

// A file may be journaled more than once; the row with the highest imp_file_id supplies the name.
// With no row the value is null and turns into an empty string.
QString TUnsupportedDocsImporter::GetPackageFileName(int FileId)
{
    return GetParamValue(QStringLiteral("select f.file_name from imp_files i join imp_packages p on p.package_id = "
                                        "i.package_id join files f on f.file_id = p.file_id where i.file_id = :P0 "
                                        "order by i.imp_file_id desc limit 1"),
                         {FileId}, {ftInteger})
        .toString();
}
