// The manager's answers to transit documents that ask the participant to act:
// confirming or cancelling a depository order, accepting a credit deal,
// accepting a standard document with an answer, forwarding a registrar's
// document and taking in an attorney's package of orders.
#include "documents/manager/DocManager.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/log/ZeltLogFile.h"
#include "core/text/MiscUtil.h"
#include "documents/files/StoredFiles.h"
#include "documents/links/DocLinks.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/ports/AttorneyOrders.h"
#include "documents/ports/ChooseOneOf.h"
#include "documents/ports/EditOrderRuler.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/rights/DocRights.h"
#include "documents/rights/PermissionKeys.h"
#include "documents/rows/ChangeLog.h"
#include "documents/rows/DocumentRows.h"
#include "documents/transit/TranzitUtils.h"

#include <QHash>
#include <QVariant>

#include <memory>

namespace {

const char kRecipientsCodesDescription[] = "Список Кодов Депонента для пересылки документов регистратора ";
const char kRecipientsCodesDefault[] = "MC0008900000";
const char kNoRecipientsText[] =
    "Не указан список депонентов для рассылки уведомлений, заполните параметр RECIPIENTS_CODES !!!";

QString Text_TranzitAnswers(const char* text)
{
    return QString::fromUtf8(text);
}

// Signing keeps the signature the document carries while this lives.
class TLeaveSignature
{
public:
    // Holds a reference, so the flag must outlive the guard. The destructor writes false and not
    // the former value, so two guards on one flag must not be nested.
    explicit TLeaveSignature(bool& flag) : m_flag(flag) { m_flag = true; }
    ~TLeaveSignature() { m_flag = false; }
    TLeaveSignature(const TLeaveSignature&) = delete;
    TLeaveSignature& operator=(const TLeaveSignature&) = delete;

private:
    bool& m_flag;
};

// Making a copy makes it the current document; the user stays on the source.
class TKeepCurrentDoc
{
public:
    // The current document is read at construction, so the guard has to be created before the copy
    // is made.
    TKeepCurrentDoc() : m_docId(CurrentDocID()) {}
    ~TKeepCurrentDoc() { SetCurrentDocID(m_docId); }
    TKeepCurrentDoc(const TKeepCurrentDoc&) = delete;
    TKeepCurrentDoc& operator=(const TKeepCurrentDoc&) = delete;

private:
    int m_docId;
};

// The version stops being the current one; the caller inserts the next.
void RetireVersion(int tranzitDocId)
{
    // Both callers run this before inserting the next version, so that GetCurrentTranzitDocId then
    // finds the new row and not two rows marked 'Y'. The retired row stays in the table, and the
    // insert still reads its values by tranzit_doc_id.
    ExecParamSQL(QStringLiteral("update tranzit_docs set is_current = 'N' where tranzit_doc_id = :P0"), {tranzitDocId},
                 {ftInteger});
}

// The answer goes to SIGN and is signed over the signature it carries.
void SignOverTheirSignature(TDocManager& manager, int docId)
{
    // The status is set before the flag goes up; the flag covers only the call of Signing and
    // drops again even when Signing throws.
    SetDocStatus(docId, TDocStatus::dsSign);
    const TLeaveSignature leave(manager.FLeaveSignature);
    manager.Signing(docId);
}

// The descriptor of the document's transit version when it is addressed to
// the own participant by someone other than its depository; 0 for none.
int DescriptorAddressedToUs(const QString& versionCondition, int id)
{
    // The condition is spliced into the statement and must refer to the id as :P0, because :P1 is
    // taken by the own code. The id is therefore whatever the condition compares it with: a
    // version's id in AcceptDepo, a document's id in CancelDepo. A version whose recipient or
    // depositary code is NULL does not match, since such a comparison is not true in SQL.
    const QVariant desc = GetParamValue(
        QStringLiteral("select order_desc_id from tranzit_docs where %1 and recipient_code <> depositary_code "
                       "and recipient_code = :P1")
            .arg(versionCondition),
        {id, GetOwnCode()}, {ftInteger, ftString});
    // No matching row and an empty descriptor both become 0, which differs from
    // kDepositoryOrderTranzitDesc, so both callers treat them as not applicable.
    return desc.isNull() ? 0 : desc.toInt();
}

// The one parameter file of the version; -1 when it has none. More than one
// is a damaged version and raises naming the statement.
int SingleParameterFile(int tranzitDocId)
{
    // The statement is kept in a variable because the exception below quotes it.
    const QString sql = QStringLiteral("select f.file_id from files f, tranzit_files_dtl tfd where f.file_id = tfd.file_id "
                                       "and f.file_type = 'TRZT_PRM' and tfd.tranzit_doc_id = :P0");
    const std::unique_ptr<TKVBQuery> files = OpenParamQuery(sql, {tranzitDocId}, {ftInteger});
    if (files->RecordCount() > 1)
        throw EMoreThanOneRecord(QStringLiteral("Более одной записи в запросе ") + sql);
    return files->IsEmpty() ? -1 : files->FBNI(QStringLiteral("file_id"));
}

// The version's text value for a copied file row: NULL when empty.
QVariant ValueOrNull(const TKVBQuery& row, const QString& field)
{
    // A null QVariant that still carries the QString type is bound as NULL; passing the empty
    // string itself would bind a string value instead.
    const QString value = row.FBNS(field);
    return value.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value);
}

// The files of a transit document: its extra files and those of its current version.
const char kTranzitFilesSql[] =
    "select file_id from doc_file where relation_type = 'TRNZT_FILE' and doc_id = :P0 union "
    "select f.file_id from tranzit_files_dtl f, tranzit_docs t where t.is_current = 'Y' and t.doc_id = :P1 "
    "and t.tranzit_doc_id = f.tranzit_doc_id";

QList<int> TranzitFiles(int docId)
{
    // The document id is bound twice, once for each half of the union. The union drops duplicates:
    // with extra files 5 and 7 and version files 7 and 9 the list is 5, 7, 9.
    const std::unique_ptr<TKVBQuery> files =
        OpenParamQuery(QString::fromUtf8(kTranzitFilesSql) + QStringLiteral(" order by 1"), {docId, docId},
                       {ftInteger, ftInteger});
    // The ids are gathered into a list, so the query is already closed when the callers start
    // copying files and inserting rows.
    QList<int> ids;
    for (files->First(); !files->Eof(); files->Next())
        ids << files->FBNI(QStringLiteral("file_id"));
    return ids;
}

void LinkTranzitFile(int docId, int fileId)
{
    ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (:P0, :P1, 'TRNZT_FILE')"),
                 {docId, fileId}, {ftInteger, ftInteger});
}

// Both rights are required; the second is not looked up when the first is missing.
bool HoldsCreateAndAgreeRights()
{
    return HasPermission(QLatin1String(PermissionKey::Create)) && HasPermission(QLatin1String(PermissionKey::DoAgree));
}

QString PersonShortName(const QString& personCode)
{
    // An unknown person gives an empty name and not an error, so the list of names built in
    // SendAdviceRegister keeps one entry for each code.
    const QVariant name =
        GetParamValue(QStringLiteral("select short_name from persons where person_code = :P0"), {personCode});
    return name.isNull() ? QString() : name.toString();
}

bool DocumentExists(int docId)
{
    // Reads the database afresh, so it tells whether a copy is still there after a failed
    // transaction.
    return !GetParamValue(QStringLiteral("select doc_id from documents where doc_id = :P0"), {docId}, {ftInteger}).isNull();
}

} // namespace

QStringList AdviceRecipientCodes()
{
    // Has to run before GetControlVar, which creates a missing variable; asked afterwards, the row
    // would be found in either case.
    const bool stored = !GetParamValue(QStringLiteral("select 1 from control where systemid = 'SYS' and "
                                                      "varname = 'RECIPIENTS_CODES'"),
                                       {})
                             .isNull();
    const QString text = GetControlVar(QStringLiteral("SYS"), QStringLiteral("RECIPIENTS_CODES"),
                                       Text_TranzitAnswers(kRecipientsCodesDescription), false, Text_TranzitAnswers(kRecipientsCodesDefault));
    QStringList codes;
    // A variable that is stored but empty yields no codes, and the default does not step in;
    // SendAdviceRegister then refuses to work. A stored "A; B;;" yields "A" and "B".
    for (const QString& piece : (stored ? text : Text_TranzitAnswers(kRecipientsCodesDefault)).split(QLatin1Char(';'))) {
        const QString code = piece.trimmed();
        if (!code.isEmpty())
            codes << code;
    }
    return codes;
}

// Replaces the current version by an answer addressed to the depository and signs it. Declining
// the question returns true with nothing changed, so true does not prove that the order was
// confirmed. Afterwards the recipient of the current version equals its depositary code, so
// DescriptorAddressedToUs gives 0 and a second call on that version ends in the exception.
bool TDocManager::AcceptDepo(int DocID)
{
    try {
        // Read before anything is written: once the new version is in, the same call returns the
        // new id, and the old one is still needed as the source of the row and the file.
        const int old = GetCurrentTranzitDocId(DocID);
        if (DescriptorAddressedToUs(QStringLiteral("tranzit_doc_id = :P0"), old) != kDepositoryOrderTranzitDesc)
            throw Exception(Text_TranzitAnswers(kNotApplicableText));
        if (!LogMsgYesNo(QStringLiteral("Подтвердить поручение?")))
            return true;
        // Retiring, inserting, copying the file and signing stand or fall together; otherwise a
        // failure in the middle could leave the document without a current version or with an
        // unsigned one. The question is asked before, so no transaction waits for the user.
        InThreadTransaction([&] {
            RetireVersion(old);
            // The new current version goes from the participant back to the depository.
            ExecParamSQL(
                QStringLiteral("insert into tranzit_docs (doc_id, order_desc_id, is_current, conversation_id, "
                               "originator_code, store_in_kvb, encrypted, delivery_timed_out, recipient_code, "
                               "contragent_code, depositary_code, transfer_agent_contract) "
                               "select doc_id, order_desc_id, 'Y', :P0, :P1, store_in_kvb, encrypted, delivery_timed_out, "
                               "depositary_code, depositary_code, depositary_code, transfer_agent_contract "
                               "from tranzit_docs where tranzit_doc_id = :P2"),
                {NewGuidString(), GetOwnCode(), old}, {ftString, ftString, ftInteger});
            // The answer gets a stored file of its own, so the retired version keeps the file it
            // arrived with.
            const int copy = CopyStoredFile(SingleParameterFile(old), true);
            // GetCurrentTranzitDocId now finds the row just inserted, the only one this
            // transaction has marked 'Y'.
            ExecParamSQL(QStringLiteral("insert into tranzit_files_dtl (tranzit_doc_id, file_id, store_in_kvb) "
                                        "values (:P0, :P1, '?')"),
                         {GetCurrentTranzitDocId(DocID), copy}, {ftInteger, ftInteger});
            // Comes last, when the new version and its file row are in place for signing.
            SignOverTheirSignature(*this, DocID);
        });
        return true;
    } catch (const Exception& e) {
        // The message is stored for callers that read the last error, and the bare throw passes
        // the same exception on with its type kept.
        SetLastError(e.message());
        throw;
    }
}

// Only changes the document's status; versions, files and signature stay as they are. An order
// that does not apply returns false with the reason in the last error, where AcceptDepo throws.
bool TDocManager::CancelDepo(int DocID)
{
    try {
        // Looks the version up by the document and takes only the current one, so an order already
        // confirmed by AcceptDepo, whose current version goes to the depository, is refused here.
        if (DescriptorAddressedToUs(QStringLiteral("is_current = 'Y' and doc_id = :P0"), DocID)
            != kDepositoryOrderTranzitDesc) {
            SetLastError(Text_TranzitAnswers(kNotApplicableText));
            return false;
        }
        // Answering No still returns true, with the status unchanged.
        if (LogMsgYesNo(QStringLiteral("Аннулировать поручение?")))
            SetDocStatus(DocID, TDocStatus::dsCanceled);
        return true;
    } catch (const Exception& e) {
        SetLastError(e.message());
        throw;
    }
}

// Builds the answer as a new current version of the same document, as AcceptDepo does, but takes
// the codes from the given function and carries over several files. The function gets the id of
// the version still current and runs before the transaction, so it may ask the user without
// holding one open.
bool TDocManager::AcceptCrediDial(int DocID, const TRepoAcceptInfoFunction& ARepoAcceptInfoFunction)
{
    try {
        const int old = GetCurrentTranzitDocId(DocID);
        TRepoAcceptInfo info;
        // A refusal returns false with no error text set and nothing written.
        if (!ARepoAcceptInfoFunction(old, info))
            return false;
        InThreadTransaction([&] {
            RetireVersion(old);
            // The conversation stays; the codes of the answer are the function's.
            ExecParamSQL(
                QStringLiteral("insert into tranzit_docs (doc_id, order_desc_id, is_current, conversation_id, "
                               "originator_code, store_in_kvb, encrypted, delivery_timed_out, recipient_code, "
                               "contragent_code, depositary_code, doc_version_id, transfer_agent_contract) "
                               "select doc_id, order_desc_id, 'Y', conversation_id, :P0, store_in_kvb, encrypted, "
                               "delivery_timed_out, :P1, :P1, :P2, doc_version_id, transfer_agent_contract "
                               "from tranzit_docs where tranzit_doc_id = :P3"),
                {GetOwnCode(), info.RecipientCode, info.DepositaryCode, old},
                {ftString, ftString, ftString, ftInteger});
            // Taken after the insert and once for all files, so every file row goes to the new
            // version.
            const int fresh = GetCurrentTranzitDocId(DocID);
            // Reads the files of the retired version by its own id, so the rows inserted for the
            // new version during the loop do not belong to this selection. Without such files the
            // loop does nothing and the answer is signed with none copied.
            const std::unique_ptr<TKVBQuery> files = OpenParamQuery(
                QStringLiteral("select f.file_id, tfd.store_in_kvb, tfd.encrypted, tfd.transfer_agent_contract, "
                               "tfd.ident_code from files f, tranzit_files_dtl tfd where f.file_id = tfd.file_id "
                               "and f.file_type in ('TRZT_PRM', 'TRZT_WRD') and tfd.tranzit_doc_id = :P0 "
                               "order by f.file_id"),
                {old}, {ftInteger});
            for (files->First(); !files->Eof(); files->Next()) {
                const int copy = CopyStoredFile(files->FBNI(QStringLiteral("file_id")), true);
                const QString storeInKvb = files->FBNS(QStringLiteral("store_in_kvb"));
                // An empty store_in_kvb becomes '?', while the other three empty fields become
                // NULL.
                ExecParamSQL(QStringLiteral("insert into tranzit_files_dtl (tranzit_doc_id, file_id, store_in_kvb, "
                                            "encrypted, transfer_agent_contract, ident_code) "
                                            "values (:P0, :P1, :P2, :P3, :P4, :P5)"),
                             {fresh, copy, storeInKvb.isEmpty() ? QStringLiteral("?") : storeInKvb,
                              ValueOrNull(*files, QStringLiteral("encrypted")),
                              ValueOrNull(*files, QStringLiteral("transfer_agent_contract")),
                              ValueOrNull(*files, QStringLiteral("ident_code"))},
                             {ftInteger, ftInteger, ftString, ftString, ftString, ftString});
            }
            SignOverTheirSignature(*this, DocID);
        });
        return true;
    } catch (const Exception& e) {
        SetLastError(e.message());
        throw;
    }
}

// Answers with a separate document, a copy of the source, and leaves the source's versions alone.
// The status and the link written at the end are what the check at the start reads on the next
// call. Stopping at the question or at the open edit form returns true without a copy.
bool TDocManager::CopyTrzt(int DocID)
{
    try {
        if (GetDocStatus(DocID) == TDocStatus::dsAcceptanced) {
            // Only an accepted document that also has a linked answer brings up the question; Yes
            // goes on and makes one more copy.
            const int answer = GetLinkedDoc(DocID, drtAcceptTranzit);
            if (answer > 0
                && !LogMsgYesNo(QStringLiteral("По данному документу была нажата кнопка \"Акцептовать и отправить\". "
                                               "Был сформирован и подготовлен к отправке документ № %1 от %2.\r\n"
                                               "Продолжить повторное акцептование?")
                                    .arg(GetDocNum(answer), GetDocDate(answer).date().toString(QStringLiteral("dd.MM.yyyy")))))
                return true;
        }
        if (!HoldsCreateAndAgreeRights())
            throw ENoPermission(Text_TranzitAnswers(kNoRightText));
        // The copy is made from the database, so an order open in the editor has to be saved and
        // closed first; if that does not happen, nothing is copied.
        if (EditOrderRuler().AssignedEditOrder() && !SaveAndCloseEditForm(true))
            return true;
        if (GetOrderTypeId(DocID) != QLatin1String("KVB0STND"))
            throw Exception(Text_TranzitAnswers(kNotApplicableText));
        // Declared outside the transaction, so the user's document is made current again after the
        // commit or the rollback.
        const TKeepCurrentDoc keep;
        // All or nothing: an answer that could not be sent would stay unlinked
        // from its source, and the next press would make another one.
        InThreadTransaction([&] {
            QString number;
            int copy = -1;
            // Fills in the number and the id of the new document; only the id is used from here
            // on.
            CopyDocumentRows(DocID, dtTranzit, number, copy);
            // Files of the source's current version and its extra files alike become extra files
            // of the copy.
            for (const int fileId : TranzitFiles(DocID))
                LinkTranzitFile(copy, CopyStoredFile(fileId, true));
            // Runs once the files are linked. If it throws, the copy, the status, the link and the
            // log entry all go, and the source can be answered anew.
            ProcessingDone(copy);
            SetDocStatus(DocID, TDocStatus::dsAcceptanced);
            AddDocLink(DocID, copy, drtAcceptTranzit);
            AddChangeLog(DocID, LoggedInUserId(), QLatin1String(ChangeLogEvent::Agreed));
        });
        return true;
    } catch (const Exception& e) {
        SetLastError(e.message());
        throw;
    }
}

// Sends a copy of the document to one depositor from the configured list. A single code is used
// without asking; with several, the user picks one, and closing the choice returns true with
// nothing done. The copy is assembled in one transaction: document rows, recipient, files, then
// processing. The source document gets no new status or link here.
bool TDocManager::SendAdviceRegister(int DocID)
{
    try {
        const QStringList codes = AdviceRecipientCodes();
        if (codes.isEmpty())
            throw Exception(Text_TranzitAnswers(kNoRecipientsText));
        QString recipient = codes.first();
        if (codes.size() > 1) {
            QStringList names;
            for (const QString& code : codes)
                names << PersonShortName(code);
            const int chosen = ChooseOneOf(codes, QStringLiteral("Выберите получателя документа"),
                                           QStringLiteral("Получатель:"), 0, names);
            // The range check covers both a cancelled choice and an index that would not fit the
            // list.
            if (chosen < 0 || chosen >= codes.size())
                return true;
            recipient = codes[chosen];
        }
        if (!HoldsCreateAndAgreeRights())
            throw ENoPermission(Text_TranzitAnswers(kNoRightText));

        // Lives longer than the clean-up below, so the current document is restored after
        // DeleteDoc as well.
        const TKeepCurrentDoc keep;
        // Kept outside the transaction so that the handler below knows which copy to remove; it
        // stays -1 if the failure came before a copy was made.
        int copy = -1;
        try {
            InThreadTransaction([&] {
                QString number;
                CopyDocumentRows(DocID, dtTranzit, number, copy);
                // The copy goes to the chosen depositor, unencrypted.
                const int fresh = GetCurrentTranzitDocId(copy);
                ExecParamSQL(QStringLiteral("update tranzit_docs set contragent_code = :P0, encrypted = 'N' "
                                            "where tranzit_doc_id = :P1"),
                             {recipient, fresh}, {ftString, ftInteger});
                // A file both extra and of the version is copied once.
                QHash<int, int> copies;
                // Maps each source file to its copy. With extra files 5 and 7 and version files 7
                // and 9 three copies are made, and the copy of 7 is used twice: as an extra file
                // and as a file of the version.
                for (const int fileId : TranzitFiles(DocID))
                    copies.insert(fileId, CopyStoredFile(fileId, true));
                {
                    const std::unique_ptr<TKVBQuery> extra = OpenParamQuery(
                        QStringLiteral("select file_id from doc_file where relation_type = 'TRNZT_FILE' and doc_id = :P0 "
                                       "order by file_id"),
                        {DocID}, {ftInteger});
                    // Each id is in the map, because TranzitFiles selects these same rows as one
                    // half of its union; for an unknown id value() would give 0.
                    for (extra->First(); !extra->Eof(); extra->Next())
                        LinkTranzitFile(copy, copies.value(extra->FBNI(QStringLiteral("file_id"))));
                }
                // Reads the source's current version, while the rows go to the version of the
                // copy.
                const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
                    QStringLiteral("select f.file_id, f.sendfilename, f.store_in_kvb, f.encrypted, "
                                   "f.transfer_agent_contract from tranzit_files_dtl f, tranzit_docs t "
                                   "where t.is_current = 'Y' and t.doc_id = :P0 and t.tranzit_doc_id = f.tranzit_doc_id "
                                   "order by f.file_id"),
                    {DocID}, {ftInteger});
                for (rows->First(); !rows->Eof(); rows->Next())
                    ExecParamSQL(QStringLiteral("insert into tranzit_files_dtl (tranzit_doc_id, file_id, store_in_kvb, "
                                                "sendfilename, encrypted, transfer_agent_contract) "
                                                "values (:P0, :P1, :P2, :P3, :P4, :P5)"),
                                 {fresh, copies.value(rows->FBNI(QStringLiteral("file_id"))),
                                  rows->FieldByName(QStringLiteral("store_in_kvb")).Value(),
                                  rows->FieldByName(QStringLiteral("sendfilename")).Value(),
                                  rows->FieldByName(QStringLiteral("encrypted")).Value(),
                                  rows->FieldByName(QStringLiteral("transfer_agent_contract")).Value()},
                                 {ftInteger, ftInteger, ftString, ftString, ftString, ftString});
                // Comes after both groups of files are attached, so the processing starts from a
                // complete document.
                ProcessingDone(copy);
            });
        } catch (const Exception&) {
            // Inside a caller's transaction the rollback only marks it
            // rollback-only: until the caller ends it the copy is still there,
            // and nothing there may take it for a live document.
            // The first failure is the one the user is told about.
            try {
                // After a full rollback the document no longer exists and there is nothing to
                // delete; the check keeps DeleteDoc from being called for a missing row.
                if (copy > 0 && DocumentExists(copy))
                    DeleteDoc(copy, true);
            } catch (const Exception&) {
            }
            // The inner handler has ended by now, so this rethrows the failure of the transaction
            // and not one from the clean-up.
            throw;
        }
        return true;
    } catch (const Exception& e) {
        SetLastError(e.message());
        throw;
    }
}

// The port does the work; this only records the text of a failure as the last error before passing
// it on.
bool TDocManager::ProcessPostmanOrderPackage(int ADocId)
{
    try {
        AttorneyOrders().ProcessTrztDoc(ADocId);
        return true;
    } catch (const Exception& e) {
        SetLastError(e.message());
        throw;
    }
}
