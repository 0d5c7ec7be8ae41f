/*
 * Edits a meeting instruction held as one body row and up to four batch queries: instructions,
 * rights holders, address lines and votes. The constructor makes only the queries that the kind of
 * list needs; the others stay null, and the loops over the queries skip them. OpenFrames loads
 * them for a document and hands them to the list frame, where changes gather in the batches.
 * UpdateEdit writes the body and then the batches, and makes the source XML when needed;
 * CancelEdit drops the changes. The list works with copies of the meeting identifier and ISIN, so
 * PassContext must run before its check.
 */
#include "pages/corporate-actions/meetings/MeetingInstructionPage.h"

#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "documents/files/MeetingInstructionSourceFile.h"
#include "documents/iso/ISONotificationManager.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/reference/ParticipantLookups.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "pages/corporate-actions/meetings/ISOInstructionFrames.h"
#include "unloaders/iso/ISOLookups.h"

#include <vector>

namespace {

const char kDocKey[] = "doc_id";

// The right join keeps an ISIN of the bulletin even when v_securities has no such security; the
// columns taken from s are then null. sec_desc is the text that IsinChosen copies into the body:
// four parts joined by "#", the second being the first two characters of the ISIN, such as RU.
const QString kIsinLookup = QStringLiteral(
    "select ibs.isin isin_code, s.security_c, s.short_name, "
    "s.security_c || '#' || substring(s.isin_code, 1, 2) || '#' || s.state_regi || '#' || s.short_name sec_desc "
    "from v_securities s right join iso_bulletin_securities ibs on ibs.isin = s.isin_code "
    "join iso_meeting_bulletin_info imbi on imbi.doc_id = ibs.doc_id "
    "where imbi.doc_id = :p0 and ibs.isin is not null order by isin_code");

// Offers the accounts of the person given as :p0, here the own code, together with those of every
// person marked as an entrustor.
const QString kInstructingPartyLookup =
    QStringLiteral("select * from accounts where person_code = :p0 or person_code in (select person_code from persons "
                   "where is_entrustor = 'Y') order by account_code");

// Tells whether the row already accepts values, so that callers start an edit only when none is
// under way.
bool Editing_MeetingInstructionPage(const TDataSet& d)
{
    return d.State() == dsEdit || d.State() == dsInsert;
}

} // namespace

bool TfrmMeetingInstructionPage::ShowsDocument(int version, int DocID)
{
    // Each step needs the one before it: document version, notification type, message version,
    // schema. If a link is missing, the id stays 0 and the page version is chosen for schema 0, so
    // the document is not refused here.
    int schemaId = 0;
    int docVersionId = 0;
    if (GetDocVersionId(DocID, docVersionId))
        if (const IISONotificationType* type = TISONotificationManager::GetInstance().GetTypeByID(GetOrderTypeId(DocID)))
            if (const IISOMessageVersion* messageVersion = type->GetVersionByID(docVersionId))
                if (const IISOSchemaDescriptor* schema = messageVersion->GetSchema())
                    schemaId = schema->GetID();
    return MeetingPageVersionOfSchema(schemaId) == version;
}

// The description is moved into the base, so the member is looked up through Description() and not
// through the parameter, which has been moved from.
TfrmMeetingInstructionPage::TfrmMeetingInstructionPage(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
    , FMember(MeetingInstructionMember(Description().id))
    , FIndexList(std::make_unique<TIndexList>())
{
    // From here on FMember is used without a null test, both for the kind of list and for the
    // message about too few entries, so a page id without a member must stop the construction.
    if (!FMember)
        throw Exception(QStringLiteral("Страница %1 не является инструкцией собрания").arg(Description().id));
    ListFrame = Control<TISOInstructionListFrame>(QStringLiteral("InstructionList"));
    IsinCodeEdit = Control<TDBCodeEdit>(QStringLiteral("IsinCodeEdit"));
    InstructingPartyCodeEdit = Control<TDBCodeEdit>(QStringLiteral("InstructingPartyCodeEdit"));
    FInstructions = MakeQuery(InstructionsQueryName(FMember->list).toLatin1().constData(), "instructions_id",
                              "select * from iso_instructions where doc_id = :doc_id order by instructions_id");
    // Holders and address lines come as a pair: a list without holders has neither query.
    if (ListHasRightsHolders(FMember->list)) {
        FRightsHolders = MakeQuery("RightsHolderQuery", "rights_holder_id",
                                   "select * from iso_rights_holder where doc_id = :doc_id "
                                   "order by instructions_id, rights_holder_id");
        FAddresses = MakeQuery("AddressQuery", "iso_address_id",
                               "select * from iso_address where doc_id = :doc_id order by iso_address_id");
    }
    if (ListHasVotingDetails(FMember->list))
        FVotingDetails = MakeQuery("VotingDetailsQuery", "voting_details_id",
                                   "select * from iso_voting_details where doc_id = :doc_id "
                                   "order by instructions_id, voting_details_id");
    // The page keeps ownership of the index list and only lends it to the frame; the document's
    // key is put into it in OpenFrames.
    ListFrame->SetIndexList(FIndexList.get());
}

TfrmMeetingInstructionPage::~TfrmMeetingInstructionPage()
{
    Unhook();
    // An exception that leaves a destructor ends the program, so it is stopped here. The call
    // reaches this class's own CloseData, even for an object of a derived class.
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

// The query is only described here. Its connection, lock type and document are given in
// OpenFrames, so it cannot be opened before that.
std::unique_ptr<TKVBBatchQuery> TfrmMeetingInstructionPage::MakeQuery(const char* name, const char* keys,
                                                                      const char* sql)
{
    auto query = std::make_unique<TKVBBatchQuery>();
    query->SetName(QLatin1String(name));
    query->SetKeyFields(QLatin1String(keys));
    query->SetSQLText(QLatin1String(sql));
    return query;
}

QString TfrmMeetingInstructionPage::BodyText(const QString& column) const
{
    const TKVBBatchQuery& body = tblOrder();
    // A closed or empty body gives an empty text, so callers need no test of their own.
    return body.Active() && !body.IsEmpty() ? body.FieldByName(column).AsString().trimmed() : QString();
}

void TfrmMeetingInstructionPage::OpenFrames(int ADocID)
{
    const bool readOnly = OrderReadOnly();
    for (TKVBBatchQuery* query : {FInstructions.get(), FRightsHolders.get(), FAddresses.get(), FVotingDetails.get()}) {
        if (!query)
            continue;
        // The page may be opened again for another document, so each query is closed before its
        // connection, lock type and parameter change.
        query->Close();
        query->SetConnection(ThreadDU().prior());
        // An editable document keeps its changes in the batch until UpdateBatch; a read-only one
        // is opened without that.
        query->SetLockType(readOnly ? ltReadOnly : ltBatchOptimistic);
        query->ParamByName(QLatin1String(kDocKey)).Value = ADocID;
        query->Open();
    }
    FIndexList->SetIndex(QLatin1String(kDocKey), ADocID);
    // The detail datasets are given before the list is bound, so that they are in place when the
    // binding needs them. They are null where the kind of list has no such rows.
    ListFrame->RightsHolderDataSet = FRightsHolders.get();
    ListFrame->AddressDataSet = FAddresses.get();
    ListFrame->VotingDetailsDataSet = FVotingDetails.get();
    ListFrame->SetDataSet(FInstructions.get());
    ListFrame->SetReadOnly(readOnly);
    // At least one instruction is required; with none, the list reports the member's own message.
    ListFrame->SetMinEntries(1);
    ListFrame->SetMinEtriesConstraintViolatedMsg(QString::fromUtf8(FMember->minEntriesMessage));
}

void TfrmMeetingInstructionPage::PassContext()
{
    // The texts come from the controls, not from the body's fields, so a value typed but not yet
    // stored counts too.
    ListFrame->ActionIdent = GetTextFromComponent(Control(QStringLiteral("ActionIdentEdit"))).trimmed();
    ListFrame->SecurityISIN = GetTextFromComponent(IsinCodeEdit).trimmed();
}

void TfrmMeetingInstructionPage::FindBulletin()
{
    FBulletin = FindMeetingBulletinDocId(GetTextFromComponent(Control(QStringLiteral("ActionIdentEdit"))).trimmed());
    // The lookup is bound to the bulletin found now. When the meeting identifier changes, this
    // must run again, or the ISIN list would still offer the securities of the former meeting.
    IsinCodeEdit->SetBoundLookup(kIsinLookup, {FBulletin});
    InstructingPartyCodeEdit->SetBoundLookup(kInstructingPartyLookup, {GetOwnCode()});
}

void TfrmMeetingInstructionPage::IsinChosen()
{
    TKVBBatchQuery& body = tblOrder();
    if (!body.Active() || body.IsEmpty() || OrderReadOnly() || !IsinCodeEdit->Found())
        return;
    const TDataSet* found = IsinCodeEdit->DictionarySQL();
    if (!found || !found->Active())
        return;
    const QString description = found->FieldByName(QStringLiteral("sec_desc")).AsString();
    const QString isin = GetTextFromComponent(IsinCodeEdit).trimmed();
    // When both the ISIN and its description already match the body, the row is not touched.
    // Otherwise merely showing a stored document would put it into edit and make it look changed.
    if (isin == body.FieldByName(QStringLiteral("isin")).AsString().trimmed() &&
        description == body.FieldByName(QStringLiteral("security_desc")).AsString())
        return;
    if (!Editing_MeetingInstructionPage(body))
        body.Edit();
    body.FieldByName(QStringLiteral("security_desc")).SetAsString(description);
}

void TfrmMeetingInstructionPage::FollowDocument()
{
    TKVBBatchQuery& body = tblOrder();
    if (!DocParamStore || OrderReadOnly() || !body.Active() || body.IsEmpty())
        return;
    const QString number = DocParamStore->GetPBNS(QStringLiteral("DocNum"));
    // A missing or malformed moment gives an invalid value; the stored date is then kept, while
    // the number is still compared.
    const QDateTime moment =
        QDateTime::fromString(DocParamStore->GetPBNS(QStringLiteral("DocDateTime")), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    const bool numberDiffers = body.FieldByName(QStringLiteral("notify_ident")).AsString() != number;
    const bool momentDiffers = moment.isValid() && body.FieldByName(QStringLiteral("notify_date")).AsDateTime() != moment;
    // As with the ISIN, an edit starts only when there is a difference to write.
    if (!numberDiffers && !momentDiffers)
        return;
    if (!Editing_MeetingInstructionPage(body))
        body.Edit();
    if (numberDiffers)
        body.FieldByName(QStringLiteral("notify_ident")).SetAsString(number);
    if (momentDiffers)
        body.FieldByName(QStringLiteral("notify_date")).SetAsDateTime(moment);
}

void TfrmMeetingInstructionPage::KeepMeetingReference()
{
    TKVBBatchQuery& body = tblOrder();
    if (!body.Active() || body.IsEmpty())
        return;
    // The body may lack either field; then there is nothing to bring into line.
    TField* reference = body.FindField(QStringLiteral("reference"));
    TField* meeting = body.FindField(QStringLiteral("action_ident"));
    if (!reference || !meeting || reference->AsString() == meeting->AsString())
        return;
    if (!Editing_MeetingInstructionPage(body))
        body.Edit();
    reference->SetAsString(meeting->AsString());
}

// The codes must be found in the lookups that FindBulletin binds, so an ISIN outside the meeting's
// bulletin does not pass.
void TfrmMeetingInstructionPage::DeclareFoundChecks()
{
    AddCheck(QStringLiteral("instructing_party"), QStringLiteral("Инструктирующая сторона"), ctCodeEditFound);
    AddCheck(QStringLiteral("isin"), QStringLiteral("ISIN ценной бумаги"), ctCodeEditFound);
}

void TfrmMeetingInstructionPage::CheckInstructions()
{
    // Closing the list's filters is the save's business; the check only reads.
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    checker.RememberErrorIndex();
    // The list holds copies, so they are renewed before its rules use them.
    PassContext();
    ListFrame->SyntaxCheck();
    // This stands between remembering and forgetting the error index so that it applies to the
    // errors the list has just added. The list's result is not used: its errors reach the user
    // through the checker.
    checker.ChangePageIndex(PageIndex);
    checker.ForgetErrorIndex();
}

void TfrmMeetingInstructionPage::UpdateEdit()
{
    // The body first, then the instructions, their rights holders, the
    // holders' lines and the votes: every row, whatever an editor filtered.
    // What was changed reaches the message the document sends: its source
    // XML is made again from the rows just written. A loaded instruction
    // saved unchanged keeps the file it was loaded from.
    const bool changed = IsModified();
    // The modified state was read before this step because the step may itself put the body into
    // edit, and before the writes, after which nothing is pending.
    KeepMeetingReference();
    TfrmDescribedPage::UpdateEdit();
    for (TKVBBatchQuery* query : {FInstructions.get(), FRightsHolders.get(), FAddresses.get(), FVotingDetails.get()}) {
        if (!query || !query->Active())
            continue;
        query->SetFiltered(false);
        query->UpdateBatch();
    }
    ListFrame->SetModified(false);
    // The count is asked only when nothing was changed. Unchanged with one source file keeps that
    // file; unchanged with none makes it, so a saved document does not stay without its source.
    if (changed || GetParamValue(QStringLiteral("select count(*) from doc_file where doc_id = :P0 and relation_type = "
                                                "'SRC_XML'"),
                                 {DocID})
                           .toInt()
                       == 0)
        StoreMeetingInstructionSource(DocID);
}

void TfrmMeetingInstructionPage::CancelEdit()
{
    TfrmDescribedPage::CancelEdit();
    for (TKVBBatchQuery* query : {FInstructions.get(), FRightsHolders.get(), FAddresses.get(), FVotingDetails.get()}) {
        if (!query || !query->Active())
            continue;
        // Cancel drops the row still being edited, then CancelBatch drops the rows already posted
        // to the batch. Neither alone would undo both.
        query->Cancel();
        query->CancelBatch();
    }
    ListFrame->SetModified(false);
}

void TfrmMeetingInstructionPage::CloseData()
{
    TfrmDescribedPage::CloseData();
    // Only open queries are closed, so a second call does no harm; the destructor calls this
    // whether or not the page was closed before.
    for (TKVBBatchQuery* query : {FInstructions.get(), FRightsHolders.get(), FAddresses.get(), FVotingDetails.get()})
        if (query && query->Active())
            query->Close();
}

bool TfrmMeetingInstructionPage::IsModified()
{
    // Three places can hold a change: the body, the list's flag and the batches. The batches are
    // asked too because a detail row can be posted without the flag: one new address line is
    // enough to give true. UpdateEdit relies on this answer to decide whether the source XML is
    // made again.
    if (TfrmDescribedPage::IsModified() || ListFrame->Modified())
        return true;
    for (TKVBBatchQuery* query : {FInstructions.get(), FRightsHolders.get(), FAddresses.get(), FVotingDetails.get()})
        if (query && query->Active() && query->HasPendingChanges())
            return true;
    return false;
}
