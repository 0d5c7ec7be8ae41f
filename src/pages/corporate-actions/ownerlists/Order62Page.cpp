/*
 * Runs the page of an owner-list order and keeps three things in step: the body row, the current
 * TDBOrder62 with its rests, and the summary grid. Control events arrive through TOrder62PageRules
 * and end in methods that apply a corporate action, an account or a section to all three.
 * OpenBodyOrder puts the document's owner list in place, and OpenFrames and nearly everything
 * after it reach that list through CurrentDBOrder62, so the order of these calls matters. State()
 * separates filling done while the page opens from changes made by the user, which may replace
 * rests. Saving and cancelling handle the body first, then the list.
 */
#include "pages/corporate-actions/ownerlists/Order62Page.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/ProgressService.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/KvbTable.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/reference/ParticipantLookups.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/PartadCodeEdits.h"
#include "ownerlists/editor/O62OwnerList.h"
#include "ownerlists/editor/OlSummary.h"
#include "ownerlists/model/DBOrder62.h"
#include "ownerlists/model/Order62Sets.h"
#include "ownerlists/services/CorpActionQueries.h"
#include "pages/corporate-actions/ownerlists/OwnerListOrderPages.h"
#include "pages/corporate-actions/ownerlists/OwnerListPageSupport.h"

#include <QDate>
#include <QFont>
#include <QPalette>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <utility>

namespace {

// Holds one hook for the whole program rather than one per page; as a function-local static it is
// created on first use.
std::function<int(TfrmO62_OwnerList&)>& EditorShownHook_Order62Page()
{
    static std::function<int(TfrmO62_OwnerList&)> hook;
    return hook;
}

// Translates a control's name and event into a call on the page. It has no state, so the single
// instance returned by Order62PageRules can serve any number of pages.
class TOrder62PageRules final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances circumstances) const override
    {
        // The cast is unchecked, so these rules may only be attached to a page that really is a
        // TfrmOrder62View.
        auto& page = static_cast<TfrmOrder62View&>(described);
        const auto is = [&](const char* name, TControlEvent wanted) {
            return event == wanted && control == QLatin1String(name);
        };
        // The names have to match those the constructor asks the description for; a pair that
        // matches no branch is ignored without a message.
        if (is("edReferenceKD", TControlEvent::Entered))
            page.ReferenceEntered();
        else if (is("edReferenceKD", TControlEvent::CodeChosen))
            page.ReferenceChosen(circumstances);
        else if (is("edReferenceKD", TControlEvent::Left))
            page.ReferenceLeft();
        else if (is("edDestination", TControlEvent::CodeChosen))
            page.DestinationChosen(circumstances);
        else if (is("edDepoAcc1", TControlEvent::Entered))
            page.AccountEntered();
        else if (is("edDepoAcc1", TControlEvent::CodeChosen))
            page.AccountChosen(circumstances);
        else if (is("edDepoSectionCode", TControlEvent::Entered))
            page.SectionEntered();
        else if (is("edDepoSectionCode", TControlEvent::Left))
            page.SectionLeft();
        else if (is("edAndwNum", TControlEvent::Entered))
            page.AnswerEntered();
        else if (is("edAndwNum", TControlEvent::Left))
            page.AnswerLeft();
    }
};

// Reads any one column of the document's row, not just its status. The column name becomes part of
// the statement text, so callers pass literals such as "doc_status" or "keep_status", while the id
// is bound as a parameter. An id of 0 or less gives an empty text without a query.
QString DocStatus_Order62Page(int docId, const char* column)
{
    if (docId <= 0)
        return QString();
    return GetParamValue(QStringLiteral("select %1 from documents where doc_id = :P0").arg(QLatin1String(column)),
                         {docId})
        .toString()
        .trimmed();
}

// The security codes of the rows of the set, through a cursor of its own.
QStringList SecuritiesOf_Order62Page(TDBOrder62& doc)
{
    // Gives one entry per row and keeps duplicates, because Facts uses the size of this list as
    // the number of rests.
    QStringList codes;
    TDataSetClone& rests = doc.tblClone(o62OrderRest);
    for (rests.First(); !rests.Eof(); rests.Next())
        codes << rests.FieldByName(QStringLiteral("security_code")).AsString().trimmed();
    return codes;
}

} // namespace

const IPageRules& Order62PageRules()
{
    static const TOrder62PageRules rules;
    return rules;
}

// The description must supply edDestination and frmOlSummary, which are used here without a null
// test; the button and the four display fields may be absent.
TfrmOrder62View::TfrmOrder62View(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    edDestination = Control<TDBCodeEdit>(QStringLiteral("edDestination"));
    edReferenceKD = Control<TDBCodeEdit>(QStringLiteral("edReferenceKD"));
    edTypeKD = Control<TDBCodeEdit>(QStringLiteral("edTypeKD"));
    edListType = Control<TDBCodeEdit>(QStringLiteral("edListType"));
    edDepoAcc1 = Control<TDBCodeEdit>(QStringLiteral("edDepoAcc1"));
    edDepoSectionCode = Control<TDBCodeEdit>(QStringLiteral("edDepoSectionCode"));
    edAndwNum = Control<TDBCodeEdit>(QStringLiteral("edAndwNum"));
    edEndDate = Control<QLineEdit>(QStringLiteral("edEndDate"));
    btShowRegisterList = Control<QPushButton>(QStringLiteral("btShowRegisterList"));
    frmOlSummary = Control<TfrmOlSummary>(QStringLiteral("frmOlSummary"));
    // The purpose is chosen from its two codes, never typed.
    RefuseOwnerListTyping(*edDestination);
    // Only the page shows what the other orders of the corporate action disclose.
    frmOlSummary->SetVisibleOtherOrderSecurity(true);
    for (const char* shown : {"edIsuerName", "edIssuerCode", "edOutDocDate", "edEndDate"})
        if (auto* edit = Control<QLineEdit>(QString::fromLatin1(shown)))
            edit->setReadOnly(true);
    if (btShowRegisterList) {
        QFont bold = btShowRegisterList->font();
        bold.setBold(true);
        btShowRegisterList->setFont(bold);
        connect(btShowRegisterList, &QPushButton::clicked, this, [this] { btShowRegisterListClick(); });
    }
}

TfrmOrder62View::~TfrmOrder62View()
{
    Unhook();
    // The owner list this page made goes with it, or the next list opened
    // would be shown this one's owners.
    FreeMadeOrder();
}

// Lets go of the owner list this page made, and does nothing when it made none. The program-wide
// current pointer is cleared first, and only if it points at this very list: a list that another
// window has since made current stays current.
void TfrmOrder62View::FreeMadeOrder()
{
    if (!FMadeOrder)
        return;
    if (CurrentDBOrder62() == FMadeOrder.get())
        SetCurrentDBOrder62(nullptr);
    FMadeOrder.reset();
}

// With a hook set, btShowRegisterListClick calls it instead of running the dialog and treats its
// return value as the dialog's result. An empty function brings the normal dialog back.
void TfrmOrder62View::SetEditorShownHook(std::function<int(TfrmO62_OwnerList&)> hook)
{
    EditorShownHook_Order62Page() = std::move(hook);
}

QString TfrmOrder62View::Initiator() const
{
    return DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("Initiator")).trimmed() : QString();
}

// Gives the reference only when the applied action is of type SECURITY, so it depends on
// FIsSecurityCorpAction having been set for the present action. For other types it is empty and
// the lookups are not narrowed to one security.
QString TfrmOrder62View::SecurityReference()
{
    return FIsSecurityCorpAction ? edReferenceKD->Text().trimmed() : QString();
}

void TfrmOrder62View::OpenBodyOrder(int ADocID)
{
    // The current owner list of this document is worked on whoever made it.
    // One of another document belongs to the window that made it and may
    // still be in its hands: it is put aside, never shown, saved or freed
    // here, and the page makes its own.
    if (TDBOrder62* current = CurrentDBOrder62(); !current || current->DocId() != ADocID) {
        // The earlier list goes before the new one is made, so the current pointer does not point
        // at a freed object in between.
        FreeMadeOrder();
        FMadeOrder = std::make_unique<TDBOrder62>(ADocID);
        // The list works on the page's own body table, not on a copy of it.
        FMadeOrder->SettblOrder62(&tblOrder());
        SetCurrentDBOrder62(FMadeOrder.get());
    }
    TfrmDescribedPage::OpenBodyOrder(ADocID);
}

void TfrmOrder62View::OpenFrames(int ADocID)
{
    // Binds lookups, owner list and summary to the opened document. The order of steps counts:
    // lookups come first because ApplyCorpAction asks edReferenceKD what it found, and the summary
    // gets its data set before RefreshTotals, which skips the totals while the grid has none.
    TDBOrder62* doc = CurrentDBOrder62();
    // The dictionaries name their versions by the PARTAD format, not by the
    // order's own format number: the types and their names are those of the
    // document's format.
    const QString format = GetDocPartadFormat(ADocID);
    SetOwnerListLookup(*edReferenceKD, Order62ReferenceLookup(format));
    SetupPartadCodeEdit(*edTypeKD, Control<QLineEdit>(QStringLiteral("edTypeKDName")),
                        QStringLiteral("Типы корпоративных действий"), QStringLiteral("EVNT"), 0, QStringLiteral("PARTAD"),
                        format, QString(), pctBothKVB, true, 4);
    if (doc)
        doc->SetDestinationStr(OwnerListBodyText(*this, QStringLiteral("message_function")));
    // The reference read with the body is the one remembered.
    FRemembedReference = edReferenceKD->Text().trimmed();
    ApplyCorpAction();
    if (DocParamStore) {
        // Written after ApplyCorpAction, which stores its own CorpActionID, so the value that
        // remains is the one in the body row, or -1 when there is no row or the column is null.
        TDataSet& body = tblOrder();
        const bool row = body.Active() && !body.IsEmpty();
        DocParamStore->SetPBNI(QStringLiteral("CorpActionID"),
                               row && !body.FieldByName(QStringLiteral("corp_action_id")).IsNull()
                                   ? body.FieldByName(QStringLiteral("corp_action_id")).AsInteger()
                                   : -1);
        DocParamStore->SetPBNS(QStringLiteral("Reference"), OwnerListBodyText(*this, QStringLiteral("corporate_action_reference_kvb")));
    }
    if (doc) {
        frmOlSummary->SetOnlyRead(OrderReadOnly());
        frmOlSummary->SetIndexList(&doc->IndexList());
        frmOlSummary->SetDataSet(&doc->tblOrderRest());
        RefreshTotals();
    }
    // The list type is locked while an action is found, because FillFromCorpAction takes it from
    // that action (r_d_code into information_indicator).
    edListType->SetReadOnly(edReferenceKD->Found() || OrderReadOnly());
    UpdateSectionCodeAvailability();
    QPalette palette = edEndDate->palette();
    // Black is set explicitly as well as red, otherwise the field would stay red when a document
    // with a less pressing date is opened after an urgent one.
    palette.setColor(QPalette::Text, EndDateUrgent(edEndDate->text(), QDate::currentDate()) ? Qt::red : Qt::black);
    edEndDate->setPalette(palette);
}

void TfrmOrder62View::SetChecks()
{
    TfrmDescribedPage::SetChecks();
    // These three need a code their edit has found in its lookup; text that is merely filled in is
    // not enough.
    AddCheck(QStringLiteral("corporate_action_code"), QStringLiteral("Тип корпоративного действия"), ctCodeEditFound);
    AddCheck(QStringLiteral("message_function"), QStringLiteral("Назначение"), ctCodeEditFound);
    AddCheck(QStringLiteral("information_indicator"), QStringLiteral("Тип списка"), ctCodeEditFound);
}

// --- the corporate action ---

void TfrmOrder62View::ApplyCorpAction()
{
    // Brings the owner list and the page's flags into line with what edReferenceKD has found,
    // during opening and after a change by the user. It asks nothing: the event handlers put
    // QuestionChangeCorpAction to the user beforehand.
    TDBOrder62* doc = CurrentDBOrder62();
    if (!doc)
        return;
    // Rows may be added by hand with or without a corporate action; never in
    // a document that is only looked at.
    frmOlSummary->SetViewOnly(OrderReadOnly());
    if (edReferenceKD->Found()) {
        const int id = OwnerListFoundValue(*edReferenceKD, QStringLiteral("corp_action_id")).toInt();
        const QString reference = OwnerListFoundText(*edReferenceKD, QStringLiteral("reference"));
        // Compared before the new id is stored, since afterwards the ids would match whatever was
        // chosen. If the list already has id 15 with the same reference and the body has a type
        // code, nothing is refilled and the order keeps its own values; with the type code empty
        // the same action is filled in once more.
        const bool same = id == doc->CorpActionId() && !edTypeKD->Text().trimmed().isEmpty()
                          && doc->CorpActionReference() == reference;
        doc->SetCorpActionId(id);
        // Has to precede FillFromCorpAction, which takes no advice, account or rests while the
        // list says there is no action.
        doc->SetThereIsCorpAction(true);
        if (!same) {
            doc->SetCorpActionReference(reference);
            FillFromCorpAction();
        }
        // Set here too, because FillFromCorpAction is skipped when the action is unchanged and
        // SecurityReference still needs the flag.
        FIsSecurityCorpAction =
            OwnerListFoundText(*edReferenceKD, QStringLiteral("corp_action_type")) == QLatin1String("SECURITY");
        if (DocParamStore)
            DocParamStore->SetPBNI(QStringLiteral("CorpActionID"), id);
        // Read from the list, so it follows SetCorpActionId and describes the new action rather
        // than the previous one.
        FGS161Mode = IsCorpActionAdviceGS161(doc->CorpActionDocId());
    } else {
        doc->SetThereIsCorpAction(false);
        doc->SetCorpActionId(-1);
        // Forgetting that rests were taken makes AccountChosen fetch them again once an action is
        // back, even for the same account.
        FRestsTaken = false;
        FIsSecurityCorpAction = false;
        FGS161Mode = false;
        if (DocParamStore)
            DocParamStore->SetPBNI(QStringLiteral("CorpActionID"), -1);
        doc->RefreshSecurityAfterChandeCorpAction(false, false);
        // The columns are emptied only after a change by the user. A document that is opened
        // without a found action keeps the values stored in it.
        if (State() == ovsPresent && CanEditBody()) {
            for (const QString& column : kClearedWithoutCorpAction)
                SetOwnerListBodyValue(*this, column, QVariant());
            SetOwnerListBodyValue(*this, QStringLiteral("corp_action_id"), QVariant());
            SetOwnerListBodyValue(*this, QStringLiteral("currency_code"), kDefaultCurrency);
        }
    }
    RefreshTotals();
}

// Copies the found action into the body, then settles the answered advice, the account and the
// rests in that order, since the rests are fetched for the account just settled. A body that
// cannot be edited is left untouched, and so are the rests.
void TfrmOrder62View::FillFromCorpAction()
{
    TDBOrder62* doc = CurrentDBOrder62();
    if (!doc || !CanEditBody())
        return;
    // Opening is the cautious case: below, it neither blanks the account nor replaces rests the
    // order already holds.
    const bool opening = State() != ovsPresent;
    const auto copy = [&](const char* from, const char* to) {
        SetOwnerListBodyValue(*this, QLatin1String(to), OwnerListFoundValue(*edReferenceKD, QLatin1String(from)));
    };
    copy("issuer_nam", "issuer_name");
    copy("issuer_cod", "issuer_code");
    copy("corp_action_code", "corporate_action_code");
    copy("corp_action_id", "corp_action_id");
    copy("fixing_dat", "record_date");
    copy("r_d_code", "information_indicator");
    const QString currency = OwnerListFoundText(*edReferenceKD, QStringLiteral("currency_code"));
    SetOwnerListBodyValue(*this, QStringLiteral("currency_code"), currency.isEmpty() ? kDefaultCurrency : currency);
    // Set before the account is sought, because that search and SecurityReference both depend on
    // it.
    FIsSecurityCorpAction =
        OwnerListFoundText(*edReferenceKD, QStringLiteral("corp_action_type")) == QLatin1String("SECURITY");
    if (!doc->ThereIsCorpAction()) {
        doc->RefreshSecurityAfterChandeCorpAction(false, !opening);
        return;
    }
    doc->DisableControls();
    try {
        // The highest document id wins and the date merely breaks ties: with advices 40 and 52 for
        // one action, the number and date of 52 are taken. If there is no advice, both columns
        // keep what they have.
        const std::unique_ptr<TKVBQuery> newest = OpenParamQuery(
            QStringLiteral("select d.doc_num, d.doc_date from ol_advice a join documents d on d.doc_id = a.doc_id "
                           "where a.corp_action_id = :P0 order by a.doc_id desc, d.doc_date desc limit 1"),
            {doc->CorpActionId()});
        if (!newest->Eof()) {
            SetOwnerListBodyValue(*this, QStringLiteral("out_doc_num"), newest->FieldByName(QStringLiteral("doc_num")).AsString().trimmed());
            SetOwnerListBodyValue(*this, QStringLiteral("out_doc_date"), newest->FieldByName(QStringLiteral("doc_date")).Value());
        }
        QString account = OwnerListBodyText(*this, QStringLiteral("account_code"));
        // An account for which the action has rests is kept; only otherwise is the action's single
        // account looked up.
        if (!CorpActionAccountHasRests(doc->CorpActionId(), account)) {
            const QString single = FIsSecurityCorpAction
                                       ? GetCorpActionSingleAdviceAccount(doc->CorpActionId(), SecurityReference())
                                       : GetCorpActionSingleAccount(doc->CorpActionId());
            // A document being opened keeps its account unless the corporate
            // action names the one account it is for.
            if (!opening || !single.isEmpty()) {
                // After a user's change an empty result is written too, so account "A" without
                // rests in the new action is cleared if no single account exists. On opening, "A"
                // would stay.
                account = single;
                SetOwnerListBodyValue(*this, QStringLiteral("account_code"), account);
            }
        }
        // A document being opened shows the rests it holds; one without any
        // takes those of its account. Opening never takes a holding away:
        // only the user's change of the corporate action or the account does.
        if (!opening || doc->tblClone(o62OrderRest).IsEmpty()) {
            doc->RefreshRestsFromCorpActions(account, SecurityReference(), !opening, !opening);
            // Remembered so that AccountChosen can tell a repeated choice of this account from a
            // change.
            FRestsAccount = account;
            FRestsTaken = true;
        }
    } catch (...) {
        // Controls are switched on again before the exception travels on, otherwise the data set
        // would stay disconnected from them after a failed query.
        doc->EnableControls();
        throw;
    }
    doc->EnableControls();
}

// Asks the user before a new action replaces what the order holds, and changes nothing itself.
// True means go on, which is also the answer when there is no owner list or nothing to ask about;
// on false the callers put the old reference back.
bool TfrmOrder62View::QuestionChangeCorpAction()
{
    TDBOrder62* doc = CurrentDBOrder62();
    if (!doc)
        return true;
    // Stays empty when no action is found, so the order's securities are then compared with
    // nothing.
    QStringList securities;
    if (edReferenceKD->Found()) {
        const int id = OwnerListFoundValue(*edReferenceKD, QStringLiteral("corp_action_id")).toInt();
        // Worked out from the row just found, because FIsSecurityCorpAction still describes the
        // action applied before.
        const bool security =
            OwnerListFoundText(*edReferenceKD, QStringLiteral("corp_action_type")) == QLatin1String("SECURITY");
        const QString reference = security ? edReferenceKD->Text().trimmed() : QString();
        const QString account = security ? GetCorpActionSingleAdviceAccount(id, reference) : GetCorpActionSingleAccount(id);
        // Collects the securities of the new action's rests on its single account, not on the
        // account now in the body. The reference restricts them to one security's advice only when
        // it is filled.
        const std::unique_ptr<TKVBQuery> rests = OpenParamQuery(
            QStringLiteral("select r.security_c from ol_corp_action_rests r where r.corp_action_id = :P0 and "
                           "r.rest_type = '1' and r.depo_acc_c = :P1 and (cast(:P2 as varchar) = '' or r.security_c in "
                           "(select s.security_c from ol_advice a join ol_advice_secur s on s.doc_id = a.doc_id where "
                           "a.corp_action_id = r.corp_action_id and s.ref_sec = :P2))"),
            {id, account, reference});
        for (; !rests->Eof(); rests->Next())
            securities << rests->FieldByName(QStringLiteral("security_c")).AsString();
        // Without such rests, the securities named in the action's newest advice, the one with the
        // highest document id, are used for the comparison.
        if (securities.isEmpty() && id != 0) {
            const std::unique_ptr<TKVBQuery> advised = OpenParamQuery(
                QStringLiteral("select s.security_c from ol_advice_secur s where s.doc_id = (select max(a.doc_id) from "
                               "ol_advice a where a.corp_action_id = :P0) and (cast(:P1 as varchar) = '' or s.ref_sec = :P1)"),
                {id, reference});
            for (; !advised->Eof(); advised->Next())
                securities << advised->FieldByName(QStringLiteral("security_c")).AsString();
        }
    }
    const QStringList missing = MissingSecurities(SecuritiesOf_Order62Page(*doc), securities);
    if (!missing.isEmpty())
        return LogMsgBox(MissingSecuritiesQuestion(missing), edReferenceKD, MB_OKCANCEL | MB_ICONWARNING) == IDOK;
    // Reached only when no security is missing, so the user gets at most one question per change.
    if (!doc->tblClone(o62Blocked).IsEmpty() || !doc->tblClone(o62Frozen).IsEmpty())
        return LogMsgBox(kFrozenBlockedQuestion, edReferenceKD, MB_OKCANCEL | MB_ICONWARNING) == IDOK;
    return true;
}

int TfrmOrder62View::CountAdd() const
{
    return frmOlSummary->CountAdd();
}

int TfrmOrder62View::CountDel() const
{
    return frmOlSummary->CountDel();
}

// The common last step after a change to the rests, the purpose or the action: the totals are
// recalculated first, then the locks that depend on the counts are set.
void TfrmOrder62View::RefreshTotals()
{
    // Bound to the rests once the page has opened; before, there is nothing to count.
    if (CurrentDBOrder62() && frmOlSummary->grid->DataSet())
        frmOlSummary->CalcTotal();
    UpdateEditLocks();
}

void TfrmOrder62View::UpdateEditLocks()
{
    // A read-only order keeps the locks it has; without this return the calls below could open its
    // edits for typing.
    if (OrderReadOnly())
        return;
    const TOrder62Locks locks =
        Order62Locks(OwnerListBodyText(*this, QStringLiteral("message_function")), CountAdd(), CountDel());
    edReferenceKD->SetReadOnly(locks.referenceReadOnly);
    edDestination->SetReadOnly(locks.purposeReadOnly);
}

// Decides from the account and its group whether a section may be entered. An empty account is
// judged without a group query.
void TfrmOrder62View::UpdateSectionCodeAvailability()
{
    const QString account = OwnerListBodyText(*this, QStringLiteral("account_code"));
    const bool editable =
        SubAccountEditable(account, account.isEmpty() ? QString() : GetAccountGroupOfAccount(account, {kSubAccountGroup}));
    // The section is cleared only in a body already being edited, so merely looking at a document
    // does not start a change.
    if (!editable && (tblOrder().State() == dsEdit || tblOrder().State() == dsInsert))
        SetOwnerListBodyValue(*this, QStringLiteral("section_code"), QVariant());
    edDepoSectionCode->SetReadOnly(!editable || OrderReadOnly());
}

// --- the events ---

void TfrmOrder62View::ReferenceEntered()
{
    FRemembedReference = edReferenceKD->Text().trimmed();
}

// Both the edit and the body column are set back, so that the screen and the row to be saved
// agree.
void TfrmOrder62View::RestoreReference()
{
    edReferenceKD->SetText(FRemembedReference);
    SetOwnerListBodyValue(*this, QStringLiteral("corporate_action_reference_kvb"), FRemembedReference);
}

// Acts at once only on a choice made in the dialog; other ways of finding a code wait for
// ReferenceLeft.
void TfrmOrder62View::ReferenceChosen(TChangeCircumstances circumstances)
{
    if (State() != ovsPresent)
        return;
    if (circumstances == ccAfterDialog) {
        if (!QuestionChangeCorpAction()) {
            RestoreReference();
            return;
        }
        ApplyCorpAction();
        // Remembering the accepted reference keeps ReferenceLeft from asking the same question
        // again when the user leaves the field.
        FRemembedReference = edReferenceKD->Text().trimmed();
    }
    edListType->SetReadOnly(edReferenceKD->Found() || OrderReadOnly());
}

// Catches references that were typed. With "A1" remembered, leaving "A1" does nothing; leaving
// "B2" asks, then either applies "B2" and remembers it or puts "A1" back.
void TfrmOrder62View::ReferenceLeft()
{
    if (State() != ovsPresent || edReferenceKD->Text().trimmed() == FRemembedReference)
        return;
    if (QuestionChangeCorpAction()) {
        ApplyCorpAction();
        FRemembedReference = edReferenceKD->Text().trimmed();
    } else {
        RestoreReference();
    }
    edListType->SetReadOnly(edReferenceKD->Found() || OrderReadOnly());
}

// Passes the purpose on to the owner list and the summary. Other circumstances and an empty code
// are ignored, so the list keeps its previous purpose.
void TfrmOrder62View::DestinationChosen(TChangeCircumstances circumstances)
{
    const QString code = edDestination->Text().trimmed();
    if ((circumstances != ccAfterDialog && circumstances != ccDueToFastFind) || code.isEmpty())
        return;
    if (TDBOrder62* doc = CurrentDBOrder62()) {
        doc->SetDestinationStr(code);
        frmOlSummary->SetDestination(doc->Destination());
    }
    // The purpose is one of the inputs of the edit locks, so they are worked out again even though
    // no row has changed.
    RefreshTotals();
}

// The lookup is chosen on each entry because the action, or its GS161 mode, may have changed since
// the last one. The action's own accounts are offered only if there is an action and that mode is
// off.
void TfrmOrder62View::AccountEntered()
{
    TDBOrder62* doc = CurrentDBOrder62();
    const QString reference = edReferenceKD->Text().trimmed();
    if (!doc || !doc->ThereIsCorpAction() || FGS161Mode) {
        SetOwnerListLookup(*edDepoAcc1, AllAccountsLookup());
        edDepoAcc1->CaptionDialog = QStringLiteral("Счета депонента %1 и доверителей").arg(Initiator());
    } else {
        SetOwnerListLookup(*edDepoAcc1, CorpActionAccountsLookup(doc->CorpActionId(), SecurityReference()));
        edDepoAcc1->CaptionDialog = QStringLiteral("Счет депо (данные из КД ") + reference + QLatin1Char(')');
    }
}

void TfrmOrder62View::AccountChosen(TChangeCircumstances circumstances)
{
    TDBOrder62* doc = CurrentDBOrder62();
    if (State() == ovsPresent && doc && (circumstances == ccAfterDialog || circumstances == ccOnExit)) {
        const QString account = OwnerListBodyText(*this, QStringLiteral("account_code"));
        // The account whose rests the order already took, chosen again,
        // keeps the list as it is: its encumbrances and parts in delivery are
        // only cleared for another account.
        const bool same = FRestsTaken && account == FRestsAccount;
        if (doc->ThereIsCorpAction() && !same) {
            doc->RefreshRestsFromCorpActions(account, SecurityReference(), true);
            FRestsAccount = account;
            FRestsTaken = true;
        }
        RefreshTotals();
    }
    // Runs outside the condition, so the section edit follows the account during opening as well.
    UpdateSectionCodeAvailability();
}

// Makes the same choice as AccountEntered, with the lists narrowed to the account now in the body;
// a section list from an earlier account would otherwise remain.
void TfrmOrder62View::SectionEntered()
{
    TDBOrder62* doc = CurrentDBOrder62();
    const QString account = OwnerListBodyText(*this, QStringLiteral("account_code"));
    if (!doc || !doc->ThereIsCorpAction() || FGS161Mode) {
        SetOwnerListLookup(*edDepoSectionCode, AccountSectionsLookup(account));
        edDepoSectionCode->CaptionDialog = QStringLiteral("Субсчета счета депонента %1 ").arg(Initiator());
    } else {
        SetOwnerListLookup(*edDepoSectionCode, CorpActionSectionsLookup(doc->CorpActionId(), account, SecurityReference()));
        edDepoSectionCode->CaptionDialog =
            QStringLiteral("Субсчета счета депо (данные из КД ") + edReferenceKD->Text().trimmed() + QLatin1Char(')');
    }
}

// Takes the rests for the body's account again when the section is left. Without an action there
// is nowhere to take them from, so rows entered by hand stay.
void TfrmOrder62View::SectionLeft()
{
    TDBOrder62* doc = CurrentDBOrder62();
    if (State() != ovsPresent || !doc || !doc->ThereIsCorpAction())
        return;
    doc->RefreshRestsFromCorpActions(OwnerListBodyText(*this, QStringLiteral("account_code")), SecurityReference(), true);
    // Recorded as in AccountChosen, so choosing this account again does not replace the rests.
    FRestsAccount = OwnerListBodyText(*this, QStringLiteral("account_code"));
    FRestsTaken = true;
    RefreshTotals();
}

void TfrmOrder62View::AnswerEntered()
{
    SetOwnerListLookup(*edAndwNum, NotificationLookup(edReferenceKD->Text()));
}

void TfrmOrder62View::AnswerLeft()
{
    if (!CanEditBody())
        return;
    // The lookup is renewed before Found is asked, so the notification is sought under the
    // reference now on the page.
    SetOwnerListLookup(*edAndwNum, NotificationLookup(edReferenceKD->Text()));
    // The date belongs to the notification, so it is cleared when the number is not found rather
    // than left from an earlier one.
    SetOwnerListBodyValue(*this, QStringLiteral("out_doc_date"),
                          edAndwNum->Found() ? OwnerListFoundValue(*edAndwNum, QStringLiteral("doc_date")) : QVariant());
}

// --- the owner list ---

TOrder62Facts TfrmOrder62View::Facts(bool withNewestAdvice)
{
    // Gathers what the rules for opening and checking the list need, so that they can decide
    // without the page. CanOpenOwnerList passes false, which saves the two queries for the newest
    // advice; SyntaxCheck passes true.
    TOrder62Facts facts;
    TDBOrder62* doc = CurrentDBOrder62();
    facts.purpose = OwnerListBodyText(*this, QStringLiteral("message_function"));
    facts.reference = edReferenceKD->Text().trimmed();
    facts.referenceFound = edReferenceKD->Found();
    facts.account = OwnerListBodyText(*this, QStringLiteral("account_code"));
    facts.answeredNum = OwnerListBodyText(*this, QStringLiteral("out_doc_num"));
    facts.gs161Mode = FGS161Mode;
    if (!doc)
        return facts;
    facts.restCount = SecuritiesOf_Order62Page(*doc).size();
    // -1 stands for no action, and the queries below run only for an id above 0; otherwise those
    // facts keep their defaults.
    facts.corpActionId = doc->ThereIsCorpAction() ? doc->CorpActionId() : -1;
    if (facts.corpActionId > 0) {
        const int corpActionDoc = doc->CorpActionDocId();
        facts.corpActionStatus = DocStatus_Order62Page(corpActionDoc, "doc_status");
        facts.registerListForAccount = CorpActionHasRegisterList(facts.corpActionId, facts.account);
        facts.executedNewmExists = ExistsExecutedOrder62(DocID, facts.account);
        if (withNewestAdvice) {
            facts.newestAdviceNum = GetCorpActionAdviceNum(corpActionDoc);
            facts.newestAdviceDate = GetCorpActionAdviceDate(corpActionDoc).date();
        }
    }
    return facts;
}

// True lets the list open. A refusal that is a question leaves the decision to the user, with
// Cancel as the default button; any other refusal shows a warning and ends there.
bool TfrmOrder62View::CanOpenOwnerList()
{
    const auto refusal = OwnerListRefusal(Facts(false));
    if (!refusal)
        return true;
    QWidget* control = Control(refusal->control);
    if (refusal->question)
        return LogMsgBox(refusal->text, control, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) == IDOK;
    LogMsgWarning(refusal->text, control);
    return false;
}

void TfrmOrder62View::btShowRegisterListClick()
{
    // Exceptions from the queries or the editor end here as a warning, so a failure does not leave
    // the click handler.
    try {
        TDBOrder62* doc = CurrentDBOrder62();
        if (!doc)
            return;
        const QString status = DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("DocStatus")).trimmed() : QString();
        // The conditions are tested from left to right, so the archive query runs only for a
        // document in EDIT with an action, and the user is asked only if that query says ARCHIVE.
        if (status == QLatin1String("EDIT") && doc->ThereIsCorpAction()
            && DocStatus_Order62Page(doc->CorpActionDocId(), "keep_status") == QLatin1String("ARCHIVE")
            && !LogMsgYesNo(ArchivedCorpActionQuestion(edReferenceKD->Text()), this))
            return;
        // A read-only order skips the entry conditions, since its list is opened just for viewing.
        if (!OrderReadOnly() && !CanOpenOwnerList())
            return;
        if (doc->Destination() != o62dUnknown) {
            // The save points must be taken before the editor can change a row. They are used only
            // if the editor is closed without acceptance and has modified something; accepted
            // changes stay in the list until the order is saved or cancelled.
            const QVector<int> points = doc->SaveDataPoints();
            TfrmO62_OwnerList editor(this);
            editor.SetFormReadOnly(OrderReadOnly());
            editor.SetContragC(Initiator());
            const int result = EditorShownHook_Order62Page() ? EditorShownHook_Order62Page()(editor) : editor.exec();
            if (result != QDialog::Accepted && editor.Modified())
                doc->RestoreDataToPoints(points);
        }
        RefreshTotals();
    } catch (const Exception& e) {
        MsgWarning(e.message(), this);
    }
}

// --- checking, saving, closing ---

TErrorType TfrmOrder62View::SyntaxCheck(int ADocID)
{
    TfrmDescribedPage::SyntaxCheck(ADocID);
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // The summary's rests are checked as well as the list behind the button.
    if (CurrentDBOrder62() && frmOlSummary->grid->DataSet())
        frmOlSummary->SyntaxCheck();
    if (CurrentDBOrder62() && edDestination->Found()) {
        // The number of errors so far marks where the editor's findings start, so that findings
        // already in the list keep their own controls.
        const int first = checker.ListError().Count();
        TfrmO62_OwnerList editor(this);
        // The editor's own findings point at the button that opens it.
        editor.CheckOnly();
        checker.ChangeResponsibleControl(first, btShowRegisterList, PageIndex);
    }
    QString important;
    // Facts are gathered with the newest advice here, and one call yields both the separate
    // findings and the important message added after them.
    for (const TOwnerListFinding& finding : Order62Findings(Facts(true), &important))
        checker.AddErrorInList(finding.warning ? etWarning : etError, finding.text, PageIndex, Control(finding.control));
    if (!important.isEmpty())
        checker.AddImportantMessage(important);
    checker.SetErrorListWindowType(elwtWithCheckBox, QString::number(ADocID));
    return checker.CheckResult();
}

// The derived columns are written before the base class saves the body, or they would miss this
// save; the list's changes follow the body. A read-only order gets no derived values.
void TfrmOrder62View::UpdateEdit()
{
    ScopedProgressWindow progress;
    ShowProgressWindow(-1, QStringLiteral("Идет сохранение распоряжения"));
    TDBOrder62* doc = CurrentDBOrder62();
    if (!OrderReadOnly() && BeginEditBody()) {
        const TOrder62Saved saved = Order62Saved(Initiator(), OwnerListBodyText(*this, QStringLiteral("in_doc_num")),
                                                 doc ? SecuritiesOf_Order62Page(*doc) : QStringList());
        SetOwnerListBodyValue(*this, QStringLiteral("owner_code"), saved.ownerCode);
        SetOwnerListBodyValue(*this, QStringLiteral("in_doc_num"), saved.inDocNum);
        // This column is written only when the rules give a value for it; otherwise it stays as it
        // is.
        if (saved.codeRest)
            SetOwnerListBodyValue(*this, QStringLiteral("code_rest"), *saved.codeRest);
    }
    TfrmDescribedPage::UpdateEdit();
    if (doc)
        doc->UpdateChange();
}

void TfrmOrder62View::CancelEdit()
{
    TfrmDescribedPage::CancelEdit();
    if (TDBOrder62* doc = CurrentDBOrder62())
        doc->CancelChange();
}

// A read-only order does not count as modified. Otherwise the body is asked first, then the list,
// whose rows can change while the body does not.
bool TfrmOrder62View::IsModified()
{
    if (OrderReadOnly())
        return false;
    if (TfrmDescribedPage::IsModified())
        return true;
    TDBOrder62* doc = CurrentDBOrder62();
    return doc && doc->Modified();
}

void TfrmOrder62View::CloseData()
{
    // The made list was handed the page's body table, so it goes before the base class closes the
    // data.
    FreeMadeOrder();
    TfrmDescribedPage::CloseData();
}

// Leaves the body's reference and action id in the document's store, with -1 for an empty id, the
// same form OpenFrames writes.
void TfrmOrder62View::OnPageExit()
{
    TfrmDescribedPage::OnPageExit();
    if (!DocParamStore)
        return;
    DocParamStore->SetPBNS(QStringLiteral("Reference"), OwnerListBodyText(*this, QStringLiteral("corporate_action_reference_kvb")));
    const QString id = OwnerListBodyText(*this, QStringLiteral("corp_action_id"));
    DocParamStore->SetPBNI(QStringLiteral("CorpActionID"), id.isEmpty() ? -1 : id.toInt());
}
